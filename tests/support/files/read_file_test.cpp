#include "support/files/read_file.hpp"

#include <gtest/gtest.h>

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
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 253);
  test_helpers::write_text(folder_ / "data.bin", bytes);

  const auto read = read_file(folder_ / "data.bin");

  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_TRUE(*read == bytes);
}

TEST_F(ReadFileTest, ReadsAnEmptyFile) {
  test_helpers::write_text(folder_ / "empty", "");

  const auto read = read_file(folder_ / "empty");

  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, "");
}

TEST_F(ReadFileTest, MissingFileIsToldApartByItsErrorCode) {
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

}  // namespace
}  // namespace support::files
