// Writing a file the program makes (a saved drawing, a still, a recording, an SVG) so that
// nothing a user has is lost or left half-written:
//   - a regular file, or a name that does not exist yet, is written beside itself under
//     NAME.part and renamed over NAME only once every byte is there: a failed write leaves what
//     was there before;
//   - a symbolic link is followed, and the file it points to is replaced in that way, so the
//     link stays a link;
//   - anything else that can be written, a device or a pipe, is written directly: it is never
//     replaced by a file, and cannot go back over what it has written.
// A failure keeps the system's reason ("No space left on device") for a one-line message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an output that was not committed is abandoned
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts writing path; false (with the reason in Error()) when it cannot be written.
  bool Open(const std::string& path);
  // Appends bytes; false when they could not all be written (the reason is kept for Flush and
  // Commit, which then fail).
  bool Write(const void* bytes, size_t size);
  // Flushes and closes, then renames the temporary file into place; true when every byte
  // reached the file. On failure nothing is left in place of what was there.
  bool Commit();
  // Closes and removes the temporary file, leaving the target as it was.
  void Abandon();
  // Hands what was written so far to the system; false, with the reason, when a write failed.
  bool Flush();
  // Whether Seek can move back over what was written: a regular file's, not a pipe's or a device's.
  bool Seekable() const { return file_ && !partial_.empty(); }
  // Moves the place of the next Write to `position` bytes from the start (for a format that goes
  // back to fill in a size); false when the output cannot seek there.
  bool Seek(int64_t position);

  // Why the last Open or Commit failed, in the system's words.
  const std::string& Error() const { return error_; }

 private:
  void Fail(int systemError);

  std::FILE* file_ = nullptr;
  int writeError_ = 0;   // the system's reason for the first write that failed
  std::string target_;   // where the bytes end up (a link already followed)
  std::string partial_;  // the temporary file beside it; empty when written directly
  std::string error_;
};

// Writes the whole of `bytes` to path as above; false with the reason in *error.
bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* error);
