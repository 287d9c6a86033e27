#include "tools/image_files.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  std::string_view tail(suffix);
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Writes through `write` into path + ".part", then renames it into place.
template <typename Write>
bool WriteAtomically(const std::string& path, Write write) {
  const std::string partial = path + ".part";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) return false;
  bool ok = write(file);
  ok = (std::fclose(file) == 0) && ok;
  std::error_code error;
  if (ok) std::filesystem::rename(partial, path, error);
  if (!ok || error) {
    std::filesystem::remove(partial, error);
    return false;
  }
  return true;
}

}  // namespace

bool WriteImage(const std::string& path, const Bitmap& bitmap) {
  if (EndsWith(path, ".png")) return WritePng(path, bitmap);
  if (EndsWith(path, ".pbm")) return WritePbm(path, bitmap);
  return false;
}

bool WritePbm(const std::string& path, const Bitmap& bitmap) {
  return WriteAtomically(path, [&](std::FILE* file) {
    if (std::fprintf(file, "P4\n%d %d\n", int(bitmap.width), int(bitmap.height)) < 0) return false;
    const size_t rowBytes = size_t(bitmap.width + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = 0; y < bitmap.height; ++y) {
      const uint8_t* bits = bitmap.bits.data() + size_t(y) * size_t(bitmap.stride);
      for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(~bits[i]);  // PBM: 1 is black
      if (bitmap.width % 8) row[rowBytes - 1] &= uint8_t(0xFF << (8 - bitmap.width % 8));
      if (std::fwrite(row.data(), 1, rowBytes, file) != rowBytes) return false;
    }
    return true;
  });
}

bool WritePng(const std::string& path, const Bitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return false;  // PNG has no empty image
  return WriteAtomically(path, [&](std::FILE* file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return false;
    }
    png_init_io(png, file);
    // One bit of gray, 1 = white: the surface's own rows.
    png_set_IHDR(png, info, png_uint_32(bitmap.width), png_uint_32(bitmap.height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < bitmap.height; ++y)
      png_write_row(png, bitmap.bits.data() + size_t(y) * size_t(bitmap.stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
  });
}
