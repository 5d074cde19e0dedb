/*
 * Tests canonical_path, which returns an absolute path with links, "." and ".." resolved, or the
 * strerror text when it cannot. Cases cover a link followed by "..", a missing path, and a path
 * with a NUL byte inside it.
 */
#include "support/files/canonical.hpp"

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"

namespace support::files {
namespace {

TEST(Canonical, ResolvesLinksAndDotDotToAnAbsolutePath) {
  test_support::TempDir folder;
  std::filesystem::create_directories(folder / "real" / "sub");
  std::filesystem::create_directory_symlink(folder / "real", folder / "link");

  // ".." is applied after "link" and "sub" have been resolved, so it leads back into real, not
  // into link's parent.
  const auto resolved = files::canonical_path(folder / "link" / "sub" / ".." / "sub");

  ASSERT_TRUE(resolved.has_value()) << resolved.error();
  EXPECT_TRUE(resolved->is_absolute());
  // The temporary folder itself may lie under a link, so the expected path is built from its
  // canonical form.
  EXPECT_EQ(*resolved, std::filesystem::canonical(folder.path()) / "real" / "sub");
}

TEST(Canonical, MissingPathGivesTheSystemText) {
  test_support::TempDir folder;

  const auto resolved = files::canonical_path(folder / "missing");

  ASSERT_FALSE(resolved.has_value());
  EXPECT_EQ(resolved.error(), "No such file or directory");
}

TEST(Canonical, APathHoldingANulByteNamesNothing) {
  test_support::TempDir folder;
  std::filesystem::create_directories(folder / "a");
  // Up to the NUL this is the existing folder "a".
  const auto resolved = files::canonical_path(folder.path().string() + std::string("/a\0/b", 4));

  // The NUL must make the call fail rather than cut the path short and resolve the existing folder
  // "a".
  ASSERT_FALSE(resolved.has_value()) << *resolved;
  EXPECT_EQ(resolved.error(), "Invalid argument");
}

}  // namespace
}  // namespace support::files
