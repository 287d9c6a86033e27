// Writing the one-bit surface as an image: binary PBM (P4, 1 = black) or a 1-bit grayscale PNG,
// black on white. A file is written as every output is (export/output_file.h), so a failure
// leaves nothing half-written.
#pragma once

#include <string>

#include "render/raster/raster.h"

// Chooses the format by the extension, .pbm or .png; false (no file, and the reason in *error
// when it is given) on failure.
bool WriteImage(const std::string& path, const Bitmap& bitmap, std::string* error = nullptr);
bool WritePbm(const std::string& path, const Bitmap& bitmap, std::string* error = nullptr);
bool WritePng(const std::string& path, const Bitmap& bitmap, std::string* error = nullptr);
