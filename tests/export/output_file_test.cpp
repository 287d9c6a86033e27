// Writing outputs: a regular file is replaced whole or not at all, a symbolic link is written
// through, a pipe or device is written directly and never replaced, and every failure says why.
#include "export/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: ctest runs them side by side.
    dir = fs::path(testing::TempDir()) / (std::string("output_file_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  size_t Entries() const { return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
  fs::path dir;
};

TEST_F(OutputFileTest, FilesAreReplacedWholeAndKeepTheirPermissions) {
  std::string error;
  ASSERT_TRUE(WriteOutputFile((dir / "new.txt").string(), "first", &error)) << error;
  EXPECT_EQ(ReadFile(dir / "new.txt"), "first");

  fs::permissions(dir / "new.txt", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(WriteOutputFile((dir / "new.txt").string(), "second", &error)) << error;
  EXPECT_EQ(ReadFile(dir / "new.txt"), "second");
#ifndef _WIN32  // Windows keeps no such permissions, only a read-only flag
  EXPECT_EQ(fs::status(dir / "new.txt").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif

  // Abandoned half-way: what was there stays, and nothing is left beside it.
  {
    OutputFile file;
    ASSERT_TRUE(file.Open((dir / "new.txt").string()));
    file.Write("half", 4);
  }
  EXPECT_EQ(ReadFile(dir / "new.txt"), "second");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(OutputFileTest, FailuresSayWhy) {
  fs::create_directories(dir / "folder");
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {
      {dir / "folder", "Is a directory"},
      {dir / "missing" / "x.png", "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteOutputFile(c.path.string(), "x", &error)) << c.path;
    EXPECT_EQ(error, c.reason) << c.path;
  }
  EXPECT_EQ(Entries(), 1u);  // no partial file
}

// A format that fills in a size once it is known (a video's index) goes back over the file being
// written; what it has written stays until the commit replaces the old file.
TEST_F(OutputFileTest, SeekingGoesBackOverTheNewFile) {
  std::string error;
  ASSERT_TRUE(WriteOutputFile((dir / "video").string(), "old", &error)) << error;
  OutputFile file;
  ASSERT_TRUE(file.Open((dir / "video").string()));
  EXPECT_TRUE(file.Seekable());
  ASSERT_TRUE(file.Write("size?data", 9));
  ASSERT_TRUE(file.Seek(0));
  ASSERT_TRUE(file.Write("00004", 5));
  ASSERT_TRUE(file.Seek(9));
  ASSERT_TRUE(file.Write("!", 1));
  EXPECT_FALSE(file.Seek(-1));
  EXPECT_EQ(ReadFile(dir / "video"), "old");
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadFile(dir / "video"), "00004data!");
  EXPECT_FALSE(file.Seekable());  // once committed there is nothing to seek in
  EXPECT_EQ(Entries(), 1u);
}

#ifndef _WIN32

void PutFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST_F(OutputFileTest, SymbolicLinksAreWrittenThrough) {
  fs::create_directories(dir / "real");
  PutFile(dir / "real" / "picture.png", "old");
  fs::create_symlink("real/picture.png", dir / "link.png");
  fs::create_symlink("link.png", dir / "link-to-link.png");
  fs::create_symlink("real/later.png", dir / "dangling.png");
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");

  std::string error;
  ASSERT_TRUE(WriteOutputFile((dir / "link-to-link.png").string(), "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
  EXPECT_TRUE(fs::is_symlink(dir / "link-to-link.png"));
  EXPECT_EQ(ReadFile(dir / "real" / "picture.png"), "new");

  ASSERT_TRUE(WriteOutputFile((dir / "dangling.png").string(), "made", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.png"));
  EXPECT_EQ(ReadFile(dir / "real" / "later.png"), "made");

  EXPECT_FALSE(WriteOutputFile((dir / "loop-a").string(), "x", &error));
#ifdef __EMSCRIPTEN__
  EXPECT_EQ(error, "Symbolic link loop");  // the WebAssembly C library's words
#else
  EXPECT_EQ(error, "Too many levels of symbolic links");
#endif
  EXPECT_EQ(Entries(), 6u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 2);
}

TEST_F(OutputFileTest, PipesAreWrittenDirectly) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the WebAssembly build has no threads to read the pipe";
#endif
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(fifo); });
  std::string error;
  EXPECT_TRUE(WriteOutputFile(fifo.string(), "through the pipe", &error)) << error;
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Entries(), 1u);
}

// What went down a pipe cannot be taken back: the writer is told before it tries.
TEST_F(OutputFileTest, PipesCannotSeek) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the WebAssembly build has no threads to read the pipe";
#endif
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(fifo); });
  OutputFile file;
  ASSERT_TRUE(file.Open(fifo.string())) << file.Error();
  EXPECT_FALSE(file.Seekable());
  EXPECT_TRUE(file.Write("ab", 2));
  EXPECT_FALSE(file.Seek(0));
  EXPECT_TRUE(file.Write("c", 1));
  EXPECT_TRUE(file.Commit()) << file.Error();
  reader.join();
  EXPECT_EQ(received, "abc");
}

// A device of our own in the test's folder (only root may make one): the real ones stay untouched.
TEST_F(OutputFileTest, DevicesAreWrittenDirectlyAndAFullOneSaysSo) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "Node makes no devices for the WebAssembly build";
#endif
  const fs::path null = dir / "null", full = dir / "full";
  if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 || mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "devices cannot be made here";
  if (access(null.c_str(), W_OK) != 0) GTEST_SKIP() << "devices cannot be used here";
  std::string error;
  EXPECT_TRUE(WriteOutputFile(null.string(), "gone", &error)) << error;
  EXPECT_FALSE(WriteOutputFile(full.string(), std::string(100000, 'x'), &error));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_TRUE(fs::is_character_file(null));
  EXPECT_TRUE(fs::is_character_file(full));
  EXPECT_EQ(Entries(), 2u);
}

#endif

}  // namespace
