#include "platform/web/web_performance.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "shell/performance_link.h"
#include "shell/platform.h"
#include "shell/script.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"

// The page's glue (web_performance_library.js).
extern "C" {
// Connects the page's side; it hands over the address's link, if any, at once: 0 when refused.
int web_performance_connect();
void web_performance_ended(const char* script, size_t size);
void web_performance_say(const char* line);
void web_wake();  // web_library.js: ends the platform's wait
}

namespace {

struct Performances {
  std::string incoming;      // the text the page is handing over
  std::string waiting;       // a script to play at the next start
  std::string compact;       // the compact form of the last script the page asked for
  bool playWaiting = false;
  bool running = false;      // between StartPerformance and EndPerformance
} performances;

const ScriptLimits kLimits;

void Refuse(const std::string& line) { web_performance_say(line.c_str()); }

}  // namespace

extern "C" {

// Room for `size` bytes of text from the page, for WebPlay.
EMSCRIPTEN_KEEPALIVE char* WebIncoming(size_t size) {
  performances.incoming.assign(size, '\0');
  return performances.incoming.data();
}

// Plays the text handed over (a script, or a link's text), from the next start; a program
// running ends first. 0 when it was refused, said in one line on the page.
EMSCRIPTEN_KEEPALIVE int WebPlay(int isLink) {
  std::string text = std::move(performances.incoming), script, error;
  performances.incoming.clear();
  const std::string name = isLink ? "This link" : "This file";
  if (!isLink) {
    script = std::move(text);
  } else if (!DecodePerformanceLink(text, kLimits.mostBytes, &script, &error)) {
    Refuse(name + " cannot be played: " + error + ".");
    return 0;
  }
  std::vector<ScriptCommand> commands;
  if (auto bad = ParseScriptWithin(script, kLimits, &commands)) {
    const std::string where = bad->line ? " (line " + std::to_string(bad->line) + ")" : "";
    Refuse(name + " cannot be played: " + bad->message + where + ".");
    return 0;
  }
  performances.waiting = std::move(script);
  performances.playWaiting = true;
  if (performances.running) PlatformPostQuitMessage(0);
  web_wake();
  return 1;
}

// The compact form of the text handed over (a link's script, before the page deflates it); its
// size, its bytes at WebCompactBytes.
EMSCRIPTEN_KEEPALIVE size_t WebCompact() {
  performances.compact = CompactScript(performances.incoming);
  performances.incoming.clear();
  return performances.compact.size();
}
EMSCRIPTEN_KEEPALIVE const char* WebCompactBytes() { return performances.compact.data(); }

}  // extern "C"

bool ConnectPerformances() { return web_performance_connect() != 0; }

void StartPerformance() {
  performances.running = true;
  OpenMemoryRecording();
  if (!performances.playWaiting) return;
  performances.playWaiting = false;
  std::string error;
  if (!LoadPlayText(performances.waiting, "The performance", PlayEnd::kHandOver, &kLimits, &error))
    web_performance_say(error.c_str());
  performances.waiting.clear();
}

void EndPerformance() {
  performances.running = false;
  CloseSessionRecording();
  const std::string& script = RecordedSession();
  web_performance_ended(script.data(), script.size());
}

bool PlayWaiting() { return performances.playWaiting; }
