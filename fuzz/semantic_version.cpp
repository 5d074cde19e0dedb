// SemVer on any text, one version a line, up to three lines. A line is
// accepted exactly when SemVer 2.0's own grammar (its published regular
// expression) matches it and its three numbers fit the type, and then the
// version writes back the same text. Precedence must be an order: reversing
// the operands reverses it, it is transitive, and build metadata takes no
// part in it.

#include "framework/semantic_version.hpp"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"

namespace {

using framework::compare_precedence;
using framework::SemanticVersion;

// libstdc++'s matcher recurses once a character: longer lines are parsed
// but not held against the grammar.
constexpr std::size_t grammar_checked_length = 128;

bool matches_grammar(const std::string& text) {
  static const std::regex grammar(
      R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
      R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
      R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)");
  return std::regex_match(text, grammar);
}

bool fits_unsigned_long_long(std::string_view digits) {
  constexpr std::string_view largest = "18446744073709551615";
  return digits.size() < largest.size() || (digits.size() == largest.size() && digits <= largest);
}

bool numbers_fit(std::string_view text) {
  const std::string_view core = text.substr(0, text.find_first_of("-+"));
  std::size_t start = 0;
  while (start <= core.size()) {
    const std::size_t dot = core.find('.', start);
    const std::string_view number = core.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!fits_unsigned_long_long(number)) return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return true;
}

std::weak_ordering reversed(std::weak_ordering order) { return 0 <=> order; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<SemanticVersion> versions;
  for (int line = 0; line < 3 && !text.empty(); ++line) {
    const std::size_t end = text.find('\n');
    const std::string one(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    const auto version = framework::parse_semantic_version(one);
    if (one.size() <= grammar_checked_length) {
      fuzz::require(version.has_value() == (matches_grammar(one) && numbers_fit(one)),
                    "a version is accepted exactly when SemVer's grammar matches it and its numbers fit");
    }
    if (!version) continue;
    fuzz::require(version->text() == one, "an accepted version writes back its own text");
    versions.push_back(*version);
  }

  for (const SemanticVersion& a : versions) {
    fuzz::require(compare_precedence(a, a) == 0, "a version is equivalent to itself");
    SemanticVersion other_build = a;
    other_build.build = a.build.empty() ? "b" : "";
    fuzz::require(compare_precedence(a, other_build) == 0, "build metadata takes no part in precedence");
    for (const SemanticVersion& b : versions) {
      fuzz::require(compare_precedence(b, a) == reversed(compare_precedence(a, b)),
                    "swapping the versions reverses their order");
      for (const SemanticVersion& c : versions) {
        if (compare_precedence(a, b) <= 0 && compare_precedence(b, c) <= 0)
          fuzz::require(compare_precedence(a, c) <= 0, "precedence is transitive");
      }
    }
  }
  return 0;
}
