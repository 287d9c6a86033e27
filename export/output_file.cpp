#include "export/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows before it gives up.
constexpr int kMostLinks = 40;

// The path a chain of symbolic links ends at (the path itself when it is no link).
bool FollowLinks(fs::path path, fs::path* end, std::error_code* error) {
  for (int links = 0; links <= kMostLinks; ++links) {
    const fs::file_status status = fs::symlink_status(path, *error);
    if (*error && *error != std::errc::no_such_file_or_directory) return false;
    error->clear();
    if (!fs::is_symlink(status)) {
      *end = path;
      return true;
    }
    const fs::path target = fs::read_symlink(path, *error);
    if (*error) return false;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  *error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return false;
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Fail(int systemError) { error_ = std::strerror(systemError); }

bool OutputFile::Open(const std::string& path) {
  Abandon();
  error_.clear();
  writeError_ = 0;
  fs::path end;
  std::error_code error;
  if (!FollowLinks(fs::path(path), &end, &error)) {
    error_ = error.message();
    return false;
  }
  const fs::file_status status = fs::status(end, error);
  target_ = end.string();
  if (fs::is_directory(status)) {
    Fail(EISDIR);
    return false;
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or a pipe: written as it is, never replaced.
    partial_.clear();
    file_ = std::fopen(target_.c_str(), "wb");
    if (!file_) Fail(errno);
    return file_ != nullptr;
  }
  partial_ = target_ + ".part";
  fs::remove(partial_, error);  // left by an earlier run that was cut short
#ifdef _WIN32
  file_ = std::fopen(partial_.c_str(), "wb");
#else
  file_ = std::fopen(partial_.c_str(), "wbx");  // never through something put there meanwhile
#endif
  if (!file_) {
    Fail(errno);
    partial_.clear();
    return false;
  }
  // A file that replaces another keeps its permissions.
  if (fs::is_regular_file(status)) fs::permissions(partial_, status.permissions(), error);
  return true;
}

bool OutputFile::Write(const void* bytes, size_t size) {
  if (!file_) return false;
  if (size == 0) return true;  // an empty picture's rows: nothing to hand over (and no buffer)
  if (std::fwrite(bytes, 1, size, file_) == size) return true;
  if (!writeError_) writeError_ = errno ? errno : EIO;
  return false;
}

bool OutputFile::Flush() {
  if (!file_) {
    if (error_.empty()) Fail(EBADF);
    return false;
  }
  int systemError = writeError_;
  if (std::fflush(file_) != 0 && !systemError) systemError = errno;
  if (!systemError && std::ferror(file_)) systemError = EIO;
  if (systemError) Fail(systemError);
  return !systemError;
}

bool OutputFile::Seek(int64_t position) {
  if (!Seekable() || position < 0 || writeError_) return false;
#ifdef _WIN32
  return _fseeki64(file_, position, SEEK_SET) == 0;
#else
  return fseeko(file_, off_t(position), SEEK_SET) == 0;
#endif
}

bool OutputFile::Commit() {
  if (!Flush()) {
    Abandon();
    return false;
  }
  int systemError = 0;
  if (std::fclose(file_) != 0) systemError = errno;
  file_ = nullptr;
  if (systemError) {
    Fail(systemError);
    Abandon();
    return false;
  }
  if (partial_.empty()) return true;
  std::error_code error;
  fs::rename(partial_, target_, error);
  if (error) {
    error_ = error.message();
    Abandon();
    return false;
  }
  partial_.clear();
  return true;
}

void OutputFile::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!partial_.empty()) {
    std::error_code ignored;
    fs::remove(partial_, ignored);
  }
  partial_.clear();
}

bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string* error) {
  OutputFile file;
  // A short write is remembered, and Commit then fails with its reason.
  const bool written = file.Open(path) && (file.Write(bytes.data(), bytes.size()), file.Commit());
  if (!written && error) *error = file.Error();
  return written;
}
