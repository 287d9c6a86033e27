#include "tools/image_files.h"

#ifdef GLYPHORAMA_LIBPNG
#include <png.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "export/output_file.h"

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  std::string_view tail(suffix);
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Writes through `write` as every output is written; false with the reason in *error.
template <typename Write>
bool WriteOutput(const std::string& path, std::string* error, Write write) {
  OutputFile file;
  if (!file.Open(path)) {
    if (error) *error = file.Error();
    return false;
  }
  if (write(file) && file.Commit()) return true;
  // A write that failed is remembered: the flush tells its reason.
  const bool flushed = file.Flush();
  if (error) *error = flushed ? "the image could not be encoded" : file.Error();
  return false;
}

}  // namespace

bool WriteImage(const std::string& path, const Bitmap& bitmap, std::string* error) {
  if (EndsWith(path, ".png")) return WritePng(path, bitmap, error);
  if (EndsWith(path, ".pbm")) return WritePbm(path, bitmap, error);
  if (error) *error = "the name must end in .png or .pbm";
  return false;
}

bool WritePbm(const std::string& path, const Bitmap& bitmap, std::string* error) {
  return WriteOutput(path, error, [&](OutputFile& file) {
    char header[32];
    const int length = std::snprintf(header, sizeof header, "P4\n%d %d\n", int(bitmap.width), int(bitmap.height));
    if (!file.Write(header, size_t(length))) return false;
    const size_t rowBytes = size_t(bitmap.width + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = 0; y < bitmap.height; ++y) {
      const uint8_t* bits = bitmap.bits.data() + size_t(y) * size_t(bitmap.stride);
      for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(~bits[i]);  // PBM: 1 is black
      if (bitmap.width % 8) row[rowBytes - 1] &= uint8_t(0xFF << (8 - bitmap.width % 8));
      if (!file.Write(row.data(), rowBytes)) return false;
    }
    return true;
  });
}

#ifdef GLYPHORAMA_LIBPNG

bool WritePng(const std::string& path, const Bitmap& bitmap, std::string* error) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return false;  // PNG has no empty image
  return WriteOutput(path, error, [&](OutputFile& file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return false;
    }
    png_set_write_fn(png, &file, [](png_structp p, png_bytep bytes, size_t size) {
      // A failed write is remembered by the file, which then refuses to commit.
      static_cast<OutputFile*>(png_get_io_ptr(p))->Write(bytes, size);
    }, [](png_structp) {});  // the file is flushed when it is committed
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

#else  // no libpng: the same image, its pixels in stored (uncompressed) deflate blocks

namespace {

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// One chunk: length, type, data, and the CRC-32 of type and data.
bool WriteChunk(OutputFile& file, const char type[4], const std::vector<uint8_t>& data) {
  std::vector<uint8_t> chunk;
  chunk.reserve(data.size() + 12);
  PutBigEndian(chunk, uint32_t(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  PutBigEndian(chunk, Crc32(0, chunk.data() + 4, data.size() + 4));
  return file.Write(chunk.data(), chunk.size());
}

}  // namespace

bool WritePng(const std::string& path, const Bitmap& bitmap, std::string* error) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return false;  // PNG has no empty image
  // The scanlines: each row's bytes behind filter type 0 (none).
  const size_t rowBytes = size_t(bitmap.width + 7) / 8;
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * size_t(bitmap.height));
  for (int32_t y = 0; y < bitmap.height; ++y) {
    const uint8_t* row = bitmap.bits.data() + size_t(y) * size_t(bitmap.stride);
    raw.push_back(0);
    raw.insert(raw.end(), row, row + rowBytes);
  }
  // A zlib stream of stored blocks of at most 65535 bytes, then the Adler-32 of the scanlines.
  std::vector<uint8_t> zlib = {0x78, 0x01};
  for (size_t at = 0; at < raw.size();) {
    const size_t size = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + size == raw.size();
    zlib.push_back(last ? 1 : 0);
    zlib.push_back(uint8_t(size));
    zlib.push_back(uint8_t(size >> 8));
    zlib.push_back(uint8_t(~size));
    zlib.push_back(uint8_t(~size >> 8));
    zlib.insert(zlib.end(), raw.begin() + ptrdiff_t(at), raw.begin() + ptrdiff_t(at + size));
    at += size;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(zlib, (b << 16) | a);

  // One bit of gray, 1 = white: the surface's own rows.
  std::vector<uint8_t> header;
  PutBigEndian(header, uint32_t(bitmap.width));
  PutBigEndian(header, uint32_t(bitmap.height));
  header.insert(header.end(), {1, 0, 0, 0, 0});  // bit depth, gray, deflate, no filter, no interlace
  return WriteOutput(path, error, [&](OutputFile& file) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return file.Write(signature, 8) && WriteChunk(file, "IHDR", header) &&
           WriteChunk(file, "IDAT", zlib) && WriteChunk(file, "IEND", {});
  });
}

#endif
