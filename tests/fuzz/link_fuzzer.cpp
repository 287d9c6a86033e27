// A stranger's link or script, fuzzed: the bytes as raw deflate (the inflate with its cap), as a
// compact script, as a link's text, and the script that comes out held to the limits. Nothing may crash, hang or
// grow past the cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/performance_link.h"
#include "shell/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kCap = size_t(1) << 20;
  const ScriptLimits limits;
  std::string script, error;
  std::vector<ScriptCommand> commands;
  const InflateResult result = Inflate(data, size, kCap, &script);
  if (script.size() > kCap) std::abort();
  if (result == InflateResult::kDone) ParseScriptWithin(script, limits, &commands);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (ExpandCompactScript("\x01" + text, kCap, &script) && script.size() > kCap) std::abort();
  if (DecodePerformanceLink("#play=" + text, kCap, &script, &error)) {
    if (script.size() > kCap) std::abort();
    ParseScriptWithin(script, limits, &commands);
  } else if (!script.empty() || error.empty() || error.find('\n') != std::string::npos) {
    std::abort();  // refused in one line, with nothing left over
  }
  return 0;
}
