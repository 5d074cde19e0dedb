/*
 * Checks the whole-file readers against real files in a fresh temporary folder. read_file returns
 * the bytes or the system's error text, and read_file_bytes returns the raw error code.
 * read_regular_file adds a byte limit and refuses anything that is not a regular file, following
 * links first. read_regular_file_if_present does the same, but reports only an absent file as an
 * empty result; every other failure stays an error.
 */
#include "support/files/read_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "common/temp_dir.hpp"
#include "folder_contents.hpp"

namespace support::files {
namespace {

class ReadFileTest : public ::testing::Test {
 protected:
  test_support::TempDir folder_;
};

TEST_F(ReadFileTest, ReadsEveryByte) {
  std::string bytes(200'000, '\0');
  // Values cycle through 0 to 252, so the data holds zero bytes and bytes above 127. A read that
  // stopped at a zero byte, or lost or shifted a chunk, would not match.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 253);
  test_helpers::write_text(folder_ / "data.bin", bytes);

  const auto read = read_file(folder_ / "data.bin");

  ASSERT_TRUE(read.has_value()) << read.error();
  // Compared with == rather than EXPECT_EQ, so that a mismatch does not print both 200,000-byte
  // strings.
  EXPECT_TRUE(*read == bytes);
}

TEST_F(ReadFileTest, ReadsAnEmptyFile) {
  test_helpers::write_text(folder_ / "empty", "");

  const auto read = read_file(folder_ / "empty");

  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, "");
}

TEST_F(ReadFileTest, MissingFileIsToldApartByItsErrorCode) {
  // read_file_bytes reports failure as a std::errc, which lets a caller tell a missing file from
  // other errors without matching text. read_file turns the same failure into the system's
  // message.
  const auto bytes = read_file_bytes(folder_ / "missing");
  ASSERT_FALSE(bytes.has_value());
  EXPECT_EQ(bytes.error(), std::errc::no_such_file_or_directory);

  const auto read = read_file(folder_ / "missing");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "No such file or directory");
}

TEST_F(ReadFileTest, FolderGivesTheSystemText) {
  const auto read = read_file(folder_.path());

  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "Is a directory");
}

// A bounded read of what may be in a regular file's place. Every case
// returns: a FIFO with no writer would block an ordinary open for good.
struct BoundedCase {
  const char* what;
  std::function<void(const std::filesystem::path&)> put;  // makes what lies at the path
  std::string outcome;                                    // "bytes: ..." or "error: ..."
};

std::string outcome_of(const Result<std::string>& read) { return read ? "bytes: " + *read : "error: " + read.error(); }

TEST_F(ReadFileTest, BoundedReadTakesOnlyARegularFileWithinTheLimit) {
  // With a limit of 10, "0123456789" is accepted at exactly 10 bytes and "0123456789A" is refused
  // at 11. Only more than the limit is refused, not reaching it.
  constexpr std::size_t limit = 10;
  const std::string not_regular = std::string("error: ") + not_regular_file_text;
  const BoundedCase cases[] = {
      {"a file of exactly the limit", [](const auto& at) { test_helpers::write_text(at, "0123456789"); },
       "bytes: 0123456789"},
      {"an empty file", [](const auto& at) { test_helpers::write_text(at, ""); }, "bytes: "},
      {"a link to a file",
       [&](const auto& at) {
         test_helpers::write_text(folder_ / "target", "linked");
         std::filesystem::create_symlink(folder_ / "target", at);
       },
       "bytes: linked"},
      {"a file one byte over the limit", [](const auto& at) { test_helpers::write_text(at, "0123456789A"); },
       "error: larger than 10 bytes"},
      // Its size says 0 and its content is longer: a file that grew after fstat.
      {"a file larger than its size says",
       [](const auto& at) { std::filesystem::create_symlink("/proc/self/status", at); }, "error: larger than 10 bytes"},
      {"a FIFO", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, not_regular},
      {"a link to /dev/zero", [](const auto& at) { std::filesystem::create_symlink("/dev/zero", at); }, not_regular},
      {"a folder", [](const auto& at) { std::filesystem::create_directory(at); }, not_regular},
      {"nothing", [](const auto&) {}, "error: No such file or directory"},
  };
  int index = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const auto path = folder_ / ("case-" + std::to_string(index++));
    // put may fail an assertion itself, as mkfifo's check does, but that only returns from the
    // lambda. This check stops the test there, instead of reading a path that was never made.
    ASSERT_NO_FATAL_FAILURE(test.put(path));
    EXPECT_EQ(outcome_of(read_regular_file(path, limit)), test.outcome);
  }
}

TEST_F(ReadFileTest, AnAbsentFileIsNoneAndEveryOtherFailureStays) {
  test_helpers::write_text(folder_ / "present", "bytes");
  test_helpers::write_text(folder_ / "large", "0123456789A");
  test_helpers::write_text(folder_ / "a file", "");
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::filesystem::path path;
    std::string outcome;  // "none", "bytes: ..." or "error: ..."
  };
  // A missing folder on the way counts as absent, as a missing file does. A regular file on the
  // way gives ENOTDIR, which stays an error rather than becoming none.
  const Case cases[] = {
      {"a file", folder_ / "present", "bytes: bytes"},
      {"nothing there", folder_ / "missing", "none"},
      {"no folder on the way", folder_ / "missing" / "file", "none"},
      {"a file where a folder on the way should be", folder_ / "a file" / "file", "error: Not a directory"},
      {"too large", folder_ / "large", "error: larger than 10 bytes"},
      {"a FIFO", folder_ / "fifo", std::string("error: ") + not_regular_file_text},
  };
  for (const auto& test : cases) {
    const auto read = read_regular_file_if_present(test.path, 10);
    // The result is a Result holding an optional. An error is checked first, an empty optional is
    // none, and **read unwraps both layers to the bytes.
    const std::string outcome = !read ? "error: " + read.error() : !*read ? "none" : "bytes: " + **read;
    EXPECT_EQ(outcome, test.outcome) << test.what;
  }
}

}  // namespace
}  // namespace support::files
