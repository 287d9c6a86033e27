// The SDL program's turns against SDL's event queue: turns take events in order and leave nothing
// behind however many there are, and SIGINT and SIGTERM are seen whatever the queue holds. The
// suite runs on SDL's offscreen driver, the one SDL picks when no display can be reached, unless
// SDL_VIDEODRIVER names another (it runs again under Xvfb on x11).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/sdl/sdl_session.h"

namespace {

// SDL's queue holds at most this many events, the poll sentinels SDL leaves in it included.
constexpr int kQueueCapacity = 65535;

class SdlSession : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // As the program starts: SIGINT and SIGTERM at their defaults, so SDL installs its handlers.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("Glyphorama", 0, 0, 320, 200, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    FindDisplayConnection(window);
    TakeWaitingEvents();
  }
  void TearDown() override {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    TakeQuitSignal();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // Takes the events waiting in SDL's queue without pumping it, and leaves the poll sentinels
  // (which SDL_PeepEvents never shows, but would silently take with the rest).
  static void TakeWaitingEvents() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_POLLSENTINEL - 1) > 0 ||
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_POLLSENTINEL + 1, SDL_LASTEVENT) > 0) {
    }
  }
  // Fills SDL's queue; returns how many events it took.
  static int Fill() {
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    int pushed = 0;
    while (SDL_PushEvent(&event) == 1) ++pushed;
    return pushed;
  }
  // How many more events SDL's queue takes: what is left of its capacity once sentinels count.
  static int Room() {
    const int room = Fill();
    SDL_FlushEvent(SDL_USEREVENT);
    return room;
  }
  static bool PushNumbered(int32_t number) {
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    event.user.code = number;
    return SDL_PushEvent(&event) == 1;
  }

  SDL_Window* window = nullptr;
};

// Each idle turn used to leave poll sentinels in SDL's queue, about two a turn: within a minute or
// so the queue was full and dropped every event, the quit with them. A thousand idle turns (about
// a second, each waiting its 1 ms) must leave the queue all its room, and a quit pushed then must
// come out.
TEST_F(SdlSession, IdleTurnsLeaveNothingBehind) {
  const int roomBefore = Room();
  EXPECT_GT(roomBefore, kQueueCapacity - 10);
  SDL_Event event;
  for (int turn = 0; turn < 1000; ++turn) NextEvent(&event);
  TakeWaitingEvents();
  EXPECT_EQ(Room(), roomBefore);

  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
  bool quitTaken = false;
  for (int turn = 0; turn < 100 && !quitTaken; ++turn) quitTaken = NextEvent(&event) && event.type == SDL_QUIT;
  EXPECT_TRUE(quitTaken);
}

// Four times the queue's capacity in turns, input arriving on most of them and none on a few runs
// of idle turns: every event comes out once, in the order it came, and once the turns go idle the
// queue has all its room again.
TEST_F(SdlSession, TurnsTakeEveryEventInOrder) {
  const int roomBefore = Room();
  constexpr int kTurns = 4 * kQueueCapacity;
  std::vector<int32_t> taken;
  taken.reserve(kTurns);
  int32_t pushed = 0;
  SDL_Event event;
  for (int turn = 0; turn < kTurns; ++turn) {
    if (turn % 4096 >= 4) {
      ASSERT_TRUE(PushNumbered(pushed++)) << SDL_GetError();
    }
    if (NextEvent(&event) && event.type == SDL_USEREVENT) taken.push_back(event.user.code);
  }
  // A turn that ends one of SDL's poll cycles takes no event, so some may still wait. Then idle
  // turns, enough for SDL to end its cycle: the one sentinel it keeps behind the events of a cycle
  // goes with it.
  for (int turn = 0; turn < 5000 && int32_t(taken.size()) < pushed; ++turn)
    if (NextEvent(&event) && event.type == SDL_USEREVENT) taken.push_back(event.user.code);
  for (int turn = 0; turn < 100; ++turn)
    if (NextEvent(&event) && event.type == SDL_USEREVENT) taken.push_back(event.user.code);
  ASSERT_EQ(int32_t(taken.size()), pushed);
  for (int32_t i = 0; i < pushed; ++i) ASSERT_EQ(taken[size_t(i)], i) << "out of order at " << i;
  TakeWaitingEvents();
  EXPECT_EQ(Room(), roomBefore);
}

// SDL's own handlers push a quit event, which a full queue drops; the program's are seen on the
// next turn whatever the queue holds. A signal ignored when the program started stays ignored.
TEST_F(SdlSession, QuitSignalsAreSeenWhateverTheQueueHolds) {
  struct Row {
    int signal;
    bool startsIgnored;
    bool queueFull;
    int seen;
  };
  const Row rows[] = {
      {SIGTERM, false, false, SIGTERM}, {SIGTERM, false, true, SIGTERM}, {SIGINT, false, false, SIGINT},
      {SIGINT, false, true, SIGINT},    {SIGINT, true, false, 0},        {SIGTERM, true, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "signal " << row.signal << (row.startsIgnored ? ", ignored" : "")
                                    << (row.queueFull ? ", queue full" : ""));
    if (row.startsIgnored) std::signal(row.signal, SIG_IGN);
    CatchQuitSignals();
    if (row.queueFull) {
      EXPECT_GT(Fill(), 0);
    }
    std::raise(row.signal);
    EXPECT_EQ(TakeQuitSignal(), row.seen);
    EXPECT_EQ(TakeQuitSignal(), 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::signal(row.signal, SIG_DFL);
  }
}

// A second signal of the same kind ends the program at once, as if it were not caught.
TEST_F(SdlSession, SecondQuitSignalEndsTheProgramAtOnce) {
  for (const int signal : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          CatchQuitSignals();
          std::raise(signal);
          std::raise(signal);
          std::_Exit(0);
        },
        testing::KilledBySignal(signal), "");
  }
}

}  // namespace
