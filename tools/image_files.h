// Writing the one-bit surface as an image: binary PBM (P4, 1 = black) or a 1-bit grayscale PNG,
// black on white. A file is written under a temporary name and renamed into place, so a failure
// leaves nothing half-written.
#pragma once

#include <string>

#include "render/raster.h"

// Chooses the format by the extension, .pbm or .png; false (and no file) on failure.
bool WriteImage(const std::string& path, const Bitmap& bitmap);
bool WritePbm(const std::string& path, const Bitmap& bitmap);
bool WritePng(const std::string& path, const Bitmap& bitmap);
