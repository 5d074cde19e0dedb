/*
 * Table tests for extension and has_extension. extension returns the text after the last dot of
 * the final path component, or nothing when there is no such dot or the only dot leads the name.
 * has_extension compares that text with a given one, ignoring the case of ASCII letters alone.
 * Each case prints its path in failure messages through its own operator<<.
 */
#include "support/files/extension.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace support::files {
namespace {

struct ExtensionCase {
  std::string_view path;
  std::optional<std::string_view> extension;

  // Lets a failing table case print its path instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const ExtensionCase& c) { return out << '"' << c.path << '"'; }
};

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTest, IsTheTextAfterTheLastDotOfTheFinalComponent) {
  const auto found = extension(std::filesystem::path(GetParam().path));
  const auto expected = GetParam().extension;
  // The expected view is copied into an optional string so the two optionals compare by value.
  EXPECT_EQ(found, expected ? std::optional<std::string>(*expected) : std::nullopt);
}

// "a." gives an empty extension while "Book" gives none. Names that begin with a dot, ".", "..",
// an empty path and a path ending in a separator give none. Only the final component counts, so
// "fonts.d/Book" has none.
INSTANTIATE_TEST_SUITE_P(Table, ExtensionTest,
                         ::testing::Values(ExtensionCase{"Book.ufo", "ufo"}, ExtensionCase{"/fonts/Book.UFO", "UFO"},
                                           ExtensionCase{"archive.tar.gz", "gz"}, ExtensionCase{"a.", ""},
                                           ExtensionCase{".a.b", "b"}, ExtensionCase{"..ufo", "ufo"},
                                           ExtensionCase{"Book", std::nullopt}, ExtensionCase{".ufo", std::nullopt},
                                           ExtensionCase{"/fonts/.ufo", std::nullopt},
                                           ExtensionCase{"..", std::nullopt}, ExtensionCase{"/fonts/..", std::nullopt},
                                           ExtensionCase{".", std::nullopt}, ExtensionCase{"", std::nullopt},
                                           ExtensionCase{"/fonts/Book.ufo/", std::nullopt},
                                           ExtensionCase{"fonts.d/Book", std::nullopt}));

struct HasExtensionCase {
  std::string_view path;
  std::string_view extension;
  bool has;

  friend std::ostream& operator<<(std::ostream& out, const HasExtensionCase& c) {
    return out << '"' << c.path << "\" has \"" << c.extension << '"';
  }
};

class HasExtensionTest : public ::testing::TestWithParam<HasExtensionCase> {};

// The extension is given without its dot, and a missing extension never matches, while "a." does
// match an empty one.
TEST_P(HasExtensionTest, IgnoresTheCaseOfAsciiLettersOnly) {
  EXPECT_EQ(has_extension(std::filesystem::path(GetParam().path), GetParam().extension), GetParam().has);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HasExtensionTest,
    ::testing::Values(HasExtensionCase{"Book.UFO", "ufo", true}, HasExtensionCase{"/fonts/Book.ufo", "UFO", true},
                      HasExtensionCase{"Book.ufo", "ufo2", false}, HasExtensionCase{"Book.ufo", ".ufo", false},
                      HasExtensionCase{"Book.ufo.bak", "ufo", false}, HasExtensionCase{".ufo", "ufo", false},
                      HasExtensionCase{"a.", "", true}, HasExtensionCase{"a", "", false},
                      HasExtensionCase{"f.\xC3\x89", "\xC3\xA9", false},
                      HasExtensionCase{"f.\xC3\x89X", "\xC3\x89x", true}));

}  // namespace
}  // namespace support::files
