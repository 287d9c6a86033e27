// The export stream: the text of an export's words. Numbers are formatted by our own code so that a file's bytes are the
// same on every platform: integers as C's "%d", floats as "%.6g" with an exponent of at least
// three digits (one millionth is 1e-006). A line feed is written as carriage return and line
// feed, as a text-mode stream on the program's native platform would.
//
// The stream collects its text in memory; a file export hands it to the file in blocks, and a
// test reads it back whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class OutputFile;

// Writes v as "%.6g" with a three-digit exponent into out (at least 32 bytes); returns the length.
int FormatFloat(double v, char* out);

// The six significant digits of a > 0 as C's "%.5e" rounds them (to nearest, ties to even, from
// the exact binary value) and its decimal exponent, by integer arithmetic: false where a is out of
// its range (below about 1e-16 or from 2^53 up). For a standard library without the floating-point
// to_chars (Emscripten's), whose "%.5e" works in a software long double, ten times slower.
bool SixDigits(double a, char digits[6], int* exponent);

class ExportStream {
 public:
  // Starts collecting in memory, nothing else attached.
  void OpenMemory();
  // Attaches a file that receives the text as it grows, until Close; the caller commits it.
  void OpenFile(OutputFile* file);
  // Hands the rest of the text to the file, if any, and detaches it; true when every write
  // succeeded so far.
  bool Close();
  bool IsOpen() const { return open_; }

  void Write(std::string_view text);
  void WriteInt(int32_t v);
  void WriteFloat(double v);

  // What has been written since the stream was opened (for a memory stream; a file stream
  // keeps only what has not yet been flushed).
  const std::string& Text() const { return buffer_; }

 private:
  void FlushIfLarge();

  std::string buffer_;
  OutputFile* file_ = nullptr;
  bool open_ = false;
  bool failed_ = false;
};
