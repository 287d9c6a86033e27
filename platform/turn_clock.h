// The tick count of a live platform, kept as a replay keeps its virtual one: it reads the
// system's millisecond clock when the loop fetches a message and at each spin of a busy wait,
// and holds still in between, so that everything one turn does (its frame, its key, its export's
// name) sees one time. Each fetch moves it on by at least 1 ms, as a replay's turn does, so a
// recording can give every turn the tick it ran at: in a burst of messages faster than one a
// millisecond it runs ahead of the system's clock, by at most kMaxLeadMs, until the system's
// catches up. 32 bits, wrapping, like the system's.
#pragma once

#include <cstdint>

class TurnClock {
 public:
  static constexpr int32_t kMaxLeadMs = 50;

  void Start(uint32_t system) { tick_ = system; }
  uint32_t Now() const { return tick_; }

  // A message was fetched.
  void Fetched(uint32_t system) {
    if (int32_t(system - tick_) > 0)
      tick_ = system;
    else if (int32_t(tick_ + 1 - system) <= kMaxLeadMs)
      ++tick_;
  }
  // A busy wait spun: the system's time, never backward.
  void Spun(uint32_t system) {
    if (int32_t(system - tick_) > 0) tick_ = system;
  }

 private:
  uint32_t tick_ = 0;
};
