// What the tests of a live session share (a recording, a play, the gallery): the command line's
// answer, the files a run wrote, a fresh folder for them, and the keys of a performance queued
// as the platform would deliver them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "shell/command_line.h"
#include "shell/session_playing.h"
#include "shell/session_recording.h"

using Files = std::map<std::string, std::string>;  // name -> bytes, in the order of the names

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline Files FilesIn(const std::filesystem::path& dir) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) files[entry.path().filename().string()] = ReadFile(entry.path());
  return files;
}

// An empty folder of the suite's own in the tests' temporary folder.
inline std::filesystem::path FreshDir(const std::string& suite, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / suite / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void Press(uint32_t vk) {
  HeadlessQueueKey(vk, true);
  HeadlessQueueKey(vk, false);
}
inline void Ctrl(uint32_t vk) {
  HeadlessQueueKey(17, true);
  Press(vk);
  HeadlessQueueKey(17, false);
}

// The command line's answer to `args` (after the program's name): whether the program starts, its
// exit code if not, and what it said on standard error (not caught under Node).
struct CommandLineAnswer {
  bool starts = false;
  int code = 0;
  std::string said;
};
inline CommandLineAnswer AnswerTo(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"glyphorama"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  CommandLineAnswer answer;
  testing::internal::CaptureStderr();
  answer.starts = HandleCommandLine(int(argv.size()), argv.data(), &answer.code);
  answer.said = testing::internal::GetCapturedStderr();
  return answer;
}

// A command line the program refuses: it does not start, says `said` (where the test can catch
// it), exits with 2, and plays and records nothing.
struct Refusal {
  std::vector<std::string> args;
  std::string said;
};
template <size_t N>
void ExpectRefused(const Refusal (&rows)[N]) {
  for (const Refusal& row : rows) {
    const CommandLineAnswer answer = AnswerTo(row.args);
    EXPECT_FALSE(answer.starts) << row.said;
#ifndef __EMSCRIPTEN__  // under Node the test cannot catch its own standard error
    EXPECT_EQ(answer.said, row.said);
#endif
    EXPECT_EQ(answer.code, 2) << row.said;
    EXPECT_FALSE(Playing()) << row.said;
    EXPECT_FALSE(Recording()) << row.said;
  }
}
