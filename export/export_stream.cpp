/*
 * Turns numbers and text into bytes and passes them on in blocks. WriteInt and WriteFloat format
 * into a small local array and go through Write, which drops text while the stream is closed,
 * expands line feeds and then flushes once 64 KB has gathered for an attached file. A failed write
 * is remembered until the next opening, and Close reports it.
 */
#include "export/export_stream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "export/output_file.h"

namespace {
constexpr size_t kFlushBytes = 1 << 16;

__extension__ typedef unsigned __int128 Wide;

// The digits of a = m / 2^k (or m * 2^-k) at the decimal exponent x: round(a / 10^(x - 5)), exact.
// 0 where the numbers would not fit in 128 bits.
uint64_t RoundedAt(uint64_t m, int k, int x) {
  const int s = 5 - x;  // a * 10^s
  // m is below 2^53 and 10^21 below 2^70, so the product stays under 2^123.
  if (s > 21 || s < -21 || k > 120 || k < 0) return 0;
  Wide num = m, den = Wide(1) << k;
  for (int i = 0; i < s; ++i) num *= 10;
  for (int i = 0; i < -s; ++i) {
    // With den below 2^122, ten times it still leaves room for doubling the remainder.
    if (den >> 122) return 0;
    den *= 10;
  }
  const Wide q = s >= 0 ? num >> k : num / den;
  const Wide r = s >= 0 ? num & (den - 1) : num % den;
  const Wide twice = r << 1;
  // A tie goes to the even quotient: 2.5 gives 2, 3.5 gives 4.
  const bool up = twice > den || (twice == den && (q & 1));
  return uint64_t(q) + (up ? 1 : 0);
}

}  // namespace

bool SixDigits(double a, char digits[6], int* exponent) {
  // The negated test turns away NaN as well; the upper bound, 2^53, keeps k from going negative.
  if (!(a > 0) || a >= 9007199254740992.0) return false;
  int e2 = 0;
  const double f = std::frexp(a, &e2);  // a = f * 2^e2, 0.5 <= f < 1
  const auto m = uint64_t(std::ldexp(f, 53));
  const int k = 53 - e2;  // a = m / 2^k
  int x = int(std::floor(std::log10(a)));
  uint64_t q = 0;
  // The logarithm may be off by one near a power of ten, and rounding can carry: 9.999996 gives
  // 1000000 at exponent 0, then 100000 at exponent 1.
  for (int tries = 0; tries < 3; ++tries) {
    q = RoundedAt(m, k, x);
    if (q == 0) return false;
    if (q >= 1000000) {
      ++x;
    } else if (q < 100000) {
      --x;
    } else {
      break;
    }
  }
  if (q < 100000 || q >= 1000000) return false;
  for (int i = 5; i >= 0; --i, q /= 10) digits[i] = char('0' + q % 10);
  *exponent = x;
  return true;
}

int FormatFloat(double v, char* out) {
  char* p = out;
  // signbit also sees the sign of zero, so -0.0 comes out as -0.
  if (std::signbit(v)) *p++ = '-';
  if (std::isnan(v) || std::isinf(v)) {
    std::memcpy(p, std::isnan(v) ? "nan" : "inf", 3);
    return int(p - out) + 3;
  }
  double a = std::fabs(v);
  if (a == 0) {
    *p++ = '0';
    return int(p - out);
  }
  // Six significant digits, rounded once: d.ddddde[+-]X. A standard library without the
  // floating-point to_chars (Emscripten's) has C's %.5e give the same correctly rounded digits.
  char digits[6];
  int exponent = 0;
#if defined(__cpp_lib_to_chars)
  const bool exact = false;
#else
  const bool exact = SixDigits(a, digits, &exponent);
#endif
  if (!exact) {
    char sci[32];
#if defined(__cpp_lib_to_chars)
    const char* sciEnd = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 5).ptr;
#else
    const char* sciEnd = sci + std::snprintf(sci, sizeof sci, "%.5e", a);
#endif
    const char kept[6] = {sci[0], sci[2], sci[3], sci[4], sci[5], sci[6]};
    std::memcpy(digits, kept, sizeof kept);
    const char* e = std::find(static_cast<const char*>(sci), sciEnd, 'e') + 1;
    // from_chars takes a minus sign but no plus.
    std::from_chars(*e == '+' ? e + 1 : e, sciEnd, exponent);
  }

  int used = 6;  // trailing zeros are dropped
  while (used > 1 && digits[used - 1] == '0') --used;
  // The exponent is the one after rounding, so 999999.5 becomes 1e+006.
  if (exponent < -4 || exponent >= 6) {
    *p++ = digits[0];
    if (used > 1) {
      *p++ = '.';
      for (int i = 1; i < used; ++i) *p++ = digits[i];
    }
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    int x = exponent < 0 ? -exponent : exponent;
    *p++ = char('0' + x / 100);
    *p++ = char('0' + x / 10 % 10);
    *p++ = char('0' + x % 10);
  } else if (exponent >= 0) {
    // Dropped zeros are still in digits: 1200 has used 2 and exponent 3, and prints four digits.
    for (int i = 0; i <= exponent; ++i) *p++ = digits[i];
    if (used > exponent + 1) {
      *p++ = '.';
      for (int i = exponent + 1; i < used; ++i) *p++ = digits[i];
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    // 0.00123 has exponent -3, so two zeros come before 123.
    for (int i = -1; i > exponent; --i) *p++ = '0';
    for (int i = 0; i < used; ++i) *p++ = digits[i];
  }
  return int(p - out);
}

void ExportStream::OpenMemory() {
  buffer_.clear();
  file_ = nullptr;
  open_ = true;
  failed_ = false;
}

void ExportStream::OpenFile(OutputFile* file) {
  OpenMemory();
  file_ = file;
}

bool ExportStream::Close() {
  bool ok = !failed_;
  // Without a file the buffer is left alone, so Text still returns it after Close.
  if (file_) {
    if (!buffer_.empty() && !file_->Write(buffer_.data(), buffer_.size())) ok = false;
    file_ = nullptr;
    buffer_.clear();
  }
  open_ = false;
  return ok;
}

void ExportStream::Write(std::string_view text) {
  if (!open_) return;
  for (size_t start = 0;;) {
    size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      buffer_.append(text.substr(start));
      break;
    }
    buffer_.append(text.substr(start, lf - start));
    buffer_.append("\r\n");
    start = lf + 1;
  }
  FlushIfLarge();
}

void ExportStream::WriteInt(int32_t v) {
  char digits[16];
  auto res = std::to_chars(digits, digits + sizeof digits, v);
  Write(std::string_view(digits, size_t(res.ptr - digits)));
}

void ExportStream::WriteFloat(double v) {
  char text[32];
  Write(std::string_view(text, size_t(FormatFloat(v, text))));
}

void ExportStream::FlushIfLarge() {
  if (!file_ || buffer_.size() < kFlushBytes) return;
  if (!file_->Write(buffer_.data(), buffer_.size())) failed_ = true;
  // Cleared after a failed write too; failed_ alone carries the loss to Close.
  buffer_.clear();
}
