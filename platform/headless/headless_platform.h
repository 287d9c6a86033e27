// The headless platform: a virtual display of a given size and a virtual millisecond clock,
// fed by a queue of messages and actions. The replay tool and the tests drive the whole program
// through it, deterministically:
//   - the clock advances by exactly 1 ms each time the loop fetches a message (before the
//     message is returned) and by 1 ms at each spin of a busy wait (spinMs); reading it never
//     advances it;
//   - an action runs when the loop reaches it in the queue, between two turns, and takes no turn;
//   - when the queue runs dry the loop receives the system's close command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "shell/platform.h"

struct HeadlessConfig {
  int32_t width = 1024;
  int32_t height = 768;
  uint32_t startTick = 0;
  // What one spin of a busy wait costs: 1 ms in a replay; more stands for a live machine, whose
  // slide between pieces takes longer than the replay's (for the tests of recordings and plays).
  uint32_t spinMs = 1;
};

// Forgets everything queued and starts a new virtual machine.
void HeadlessReset(const HeadlessConfig& config);

void HeadlessQueueMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
void HeadlessQueueAction(std::function<void()> action);
// Shorthands for the usual messages.
void HeadlessQueueKey(uint32_t virtualKey, bool down);
void HeadlessQueueWait(int32_t turns);   // paint messages, one a turn
void HeadlessQueueResize(int32_t width, int32_t height);
void HeadlessQueueClose();

// Immediate effects, for actions.
void HeadlessAdvanceClock(uint32_t ms);  // time passes with no turn
void HeadlessSetClipboard(const std::string* text);  // null: the clipboard holds no text
uint32_t HeadlessTurns();     // messages fetched so far
uint32_t HeadlessPresents();  // surface copies to the window so far

// Called with the surface and its version on every present (for recordings); null to stop.
void HeadlessOnPresent(std::function<void(const Bitmap&, uint64_t version)> observer);
