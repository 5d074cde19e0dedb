/*
 * Parses a semantic version in one left-to-right pass: parse_semantic_version walks a
 * VersionReader through major, dot, minor, dot, patch, an optional '-' pre-release and an optional
 * '+' build, then requires the end of the text. The reader keeps only a position in the borrowed
 * text. Each step fails with a message naming its part, and TRY stops at the first failure.
 */
#include "configuration/semantic_version.hpp"

#include <limits>
#include <string>

namespace configuration {

namespace {

using framework::Result;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Printable ASCII is shown in single quotes and any other byte as two lowercase hex digits, so a
// tab becomes "byte 0x09".
std::string quoted(char c) {
  if (c >= 0x20 && c < 0x7f) return std::string("'") + c + "'";
  static constexpr char hex[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  return std::string("byte 0x") + hex[byte >> 4] + hex[byte & 0xf];
}

// Reads the text from left to right; every failure names the part it was in.
class VersionReader {
 public:
  explicit VersionReader(std::string_view text) : text_(text) {}

  bool at_end() const { return at_ == text_.size(); }
  char peek() const { return text_[at_]; }

  Result<unsigned long long> number(const char* part) {
    if (at_end()) return support::fail(std::string("unexpected end of input while parsing ") + part);
    if (!is_digit(peek())) return support::fail("unexpected character " + quoted(peek()) + " while parsing " + part);
    // A zero followed by another digit, as in "01", is refused; a lone "0" passes.
    if (peek() == '0' && at_ + 1 < text_.size() && is_digit(text_[at_ + 1])) {
      return support::fail(std::string("invalid leading zero in ") + part);
    }
    unsigned long long value = 0;
    constexpr auto max = std::numeric_limits<unsigned long long>::max();
    while (!at_end() && is_digit(peek())) {
      const auto digit = static_cast<unsigned long long>(peek() - '0');
      // The overflow test comes before the step, because value*10+digit fits only while value <=
      // (max-digit)/10: with max 18446744073709551615, value 1844674407370955161 takes digit 5 but
      // not 6.
      if (value > (max - digit) / 10) return support::fail(std::string("value of ") + part + " is too large");
      value = value * 10 + digit;
      ++at_;
    }
    return value;
  }

  // Consumes the dot between two numbers. At the end of the text the error names the part still
  // expected; otherwise it names the part just read.
  framework::Status dot_after(const char* part, const char* next_part) {
    if (at_end()) return support::fail(std::string("unexpected end of input while parsing ") + next_part);
    if (peek() != '.') return support::fail("unexpected character " + quoted(peek()) + " after " + part);
    ++at_;
    return {};
  }

  // Dot-separated identifiers of [0-9A-Za-z-], none empty; numeric ones of a
  // pre-release may not start with a zero.
  Result<std::string> identifiers(const char* part, bool numeric_without_leading_zero) {
    const std::size_t start = at_;
    while (true) {
      const std::size_t segment = at_;
      while (!at_end() && is_identifier_char(peek())) ++at_;
      const std::string_view identifier = text_.substr(segment, at_ - segment);
      if (identifier.empty()) return support::fail(std::string("empty identifier segment in ") + part);
      // An identifier counts as numeric only when every character is a digit, so "0a" keeps its
      // zero.
      const bool numeric = identifier.find_first_not_of("0123456789") == std::string_view::npos;
      if (numeric_without_leading_zero && numeric && identifier.size() > 1 && identifier.front() == '0') {
        return support::fail(std::string("invalid leading zero in ") + part);
      }
      // A dot leads to the next identifier; a trailing dot leaves an empty one, which fails above.
      if (at_end() || peek() != '.') break;
      ++at_;
    }
    // The returned text spans every identifier with its dots, without the leading '-' or '+'.
    return std::string(text_.substr(start, at_ - start));
  }

  bool take(char c) {
    if (at_end() || peek() != c) return false;
    ++at_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

constexpr const char* major_part = "major version number";
constexpr const char* minor_part = "minor version number";
constexpr const char* patch_part = "patch version number";
constexpr const char* pre_release_part = "pre-release identifier";
constexpr const char* build_part = "build metadata";

}  // namespace

Result<framework::SemanticVersion> parse_semantic_version(std::string_view text) {
  if (text.empty()) return support::fail("empty string, expected a semantic version");
  VersionReader reader(text);
  framework::SemanticVersion version;
  TRY_ASSIGN(version.major, reader.number(major_part));
  TRY(reader.dot_after(major_part, minor_part));
  TRY_ASSIGN(version.minor, reader.number(minor_part));
  TRY(reader.dot_after(minor_part, patch_part));
  TRY_ASSIGN(version.patch, reader.number(patch_part));
  const char* last_part = patch_part;
  if (reader.take('-')) {
    TRY_ASSIGN(version.pre_release, reader.identifiers(pre_release_part, true));
    last_part = pre_release_part;
  }
  if (reader.take('+')) {
    TRY_ASSIGN(version.build, reader.identifiers(build_part, false));
    last_part = build_part;
  }
  // Names the last part read, so "1.2.3 x" fails with "unexpected character ' ' after patch
  // version number".
  if (!reader.at_end()) return support::fail("unexpected character " + quoted(reader.peek()) + " after " + last_part);
  return version;
}

}  // namespace configuration
