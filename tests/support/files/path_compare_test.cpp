/*
 * Table tests for paths_equal and path_starts_with, which compare paths by components without
 * touching the file system. "/" and "\" both separate. A drive letter ignores case, but every
 * other component is compared byte for byte. Repeated separators, a trailing separator and "."
 * after the first component do not count, while ".." is kept as a component and never resolved.
 * Root, drive and relative forms all differ from each other. Each pair prints both paths in
 * failure messages.
 */
#include "support/files/path_compare.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace support::files {
namespace {

struct PathPair {
  std::string_view first;
  std::string_view second;
  bool expected;

  friend std::ostream& operator<<(std::ostream& out, const PathPair& pair) {
    return out << '"' << pair.first << "\" vs \"" << pair.second << '"';
  }
};

class PathsEqualTest : public ::testing::TestWithParam<PathPair> {};

// Each pair is checked in both orders, so equality must not depend on which side is normalized.
TEST_P(PathsEqualTest, ComparesComponentsEitherWayRound) {
  const auto& [a, b, equal] = GetParam();
  EXPECT_EQ(paths_equal(a, b), equal);
  EXPECT_EQ(paths_equal(b, a), equal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathsEqualTest,
    ::testing::Values(PathPair{"C:/Fonts/A.ufo", "C:\\Fonts\\A.ufo", true},
                      PathPair{"c:\\Fonts\\A.ufo", "C:\\Fonts\\A.ufo", true},
                      PathPair{"C:\\fonts\\A.ufo", "C:\\Fonts\\A.ufo", false},
                      PathPair{"C:\\Fonts\\a.ufo", "C:\\Fonts\\A.ufo", false}, PathPair{"/a//b/./c/", "/a/b/c", true},
                      PathPair{"/a/../b", "/b", false}, PathPair{"/a/b/..", "/a", false},
                      PathPair{"a\\\\b\\", "a/b", true}, PathPair{"a/b/.", "a/b", true},
                      // A leading "." of a relative path counts; later ones do not.
                      PathPair{"./a", "a", false}, PathPair{"./a", ".//./a/", true}, PathPair{"/a", "a", false},
                      PathPair{"C:\\a", "C:a", false}, PathPair{"C:\\a", "\\a", false},
                      PathPair{"C:\\a", "D:\\a", false}, PathPair{"c:", "C:", true}, PathPair{"/", "\\\\", true},
                      PathPair{"/", "", false}, PathPair{"", "", true}, PathPair{"/a/b", "/a/b/c", false},
                      PathPair{"/a/b c", "/a/bc", false}, PathPair{"/\xC3\x84.ufo", "/\xC3\xA4.ufo", false},
                      PathPair{"/.ufo", "/ufo", false}, PathPair{"/a/..", "/a/.", false}));

class PathStartsWithTest : public ::testing::TestWithParam<PathPair> {};

// A prefix matches only whole components, so "/p/Book.ufo2" does not start with "/p/Book.ufo".
TEST_P(PathStartsWithTest, MatchesWholeComponents) {
  const auto& [path, prefix, starts] = GetParam();
  EXPECT_EQ(path_starts_with(path, prefix), starts);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathStartsWithTest,
    ::testing::Values(PathPair{"/p/Book.ufo/x", "/p/Book.ufo", true}, PathPair{"/p/Book.ufo", "/p/Book.ufo", true},
                      PathPair{"/p/Book.ufo2", "/p/Book.ufo", false}, PathPair{"/p/Book.ufo", "/p/Book.ufo/x", false},
                      PathPair{"/p/Book.ufo/x", "/p/Book.ufo/", true},
                      PathPair{"/p//./Book.ufo/glyphs/a.glif", "/p/Book.ufo", true},
                      PathPair{"C:\\p\\Book.ufo\\glyphs", "c:/p/Book.ufo", true},
                      PathPair{"C:\\P\\Book.ufo\\glyphs", "C:\\p\\Book.ufo", false},
                      PathPair{"D:\\p\\Book.ufo\\glyphs", "C:\\p\\Book.ufo", false}, PathPair{"/p/x", "p", false},
                      PathPair{"p/x", "/p", false}, PathPair{"/p/../q/x", "/q", false}, PathPair{"/p/x", "/", true},
                      PathPair{"C:\\p", "C:", true}, PathPair{"./p/x", "p", false}));

}  // namespace
}  // namespace support::files
