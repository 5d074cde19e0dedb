/*
 * Parses major.minor.patch text with optional "-pre-release" and "+build" parts into a
 * SemanticVersion, and orders two versions by precedence. Parsing cuts off the build part at the
 * first "+", then the pre-release at the first "-" of what remains, checks each part's
 * dot-separated identifiers, and then requires three decimal numbers without leading zeros.
 * Precedence compares the three numbers, then the pre-release identifiers; build metadata plays no
 * part.
 */
#include "framework/semantic_version.hpp"

#include <charconv>
#include <cstddef>
#include <string>
#include <vector>

namespace framework {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_character(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
  for (const char c : text)
    if (!is_digit(c)) return false;
  return true;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    // A doubled or trailing dot, or an empty text, yields empty parts: "1..2" gives "1", "", "2",
    // which the callers refuse.
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

support::Result<unsigned long long> parse_number(std::string_view part, std::string_view what) {
  const std::string name(what);
  if (part.empty()) return support::fail("the " + name + " version is missing");
  if (!all_digits(part)) return support::fail("the " + name + " version \"" + std::string(part) + "\" is not a number");
  // Only "0" itself may start with a zero; "01" is refused before conversion.
  if (part.size() > 1 && part.front() == '0')
    return support::fail("the " + name + " version \"" + std::string(part) + "\" has a leading zero");
  unsigned long long value = 0;
  // Only digits reach this point, so the one error from_chars can give is a value beyond unsigned
  // long long, e.g. twenty nines.
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (error != std::errc() || end != part.data() + part.size())
    return support::fail("the " + name + " version \"" + std::string(part) + "\" is too large");
  return value;
}

support::Status check_identifiers(std::string_view text, std::string_view what, bool numbers_without_leading_zero) {
  for (const std::string_view identifier : split_dots(text)) {
    if (identifier.empty()) return support::fail("the " + std::string(what) + " has an empty identifier");
    for (const char c : identifier) {
      if (!is_identifier_character(c))
        return support::fail("the " + std::string(what) + " identifier \"" + std::string(identifier) +
                             "\" has a character other than letters, digits and '-'");
    }
    // Leading zeros matter only for all-digit identifiers: "0a" and "0" pass but "01" does not,
    // and build metadata skips this check.
    if (numbers_without_leading_zero && identifier.size() > 1 && identifier.front() == '0' && all_digits(identifier))
      return support::fail("the " + std::string(what) + " identifier \"" + std::string(identifier) +
                           "\" has a leading zero");
  }
  return support::ok();
}

// Numeric identifiers may exceed any integer type; without leading zeros a
// longer digit string is the larger number.
std::weak_ordering compare_numeric_identifiers(std::string_view a, std::string_view b) {
  // E.g. "10" against "9": the sizes are 2 and 1, so 10 is greater. Equal lengths compare as text,
  // which for digits is numeric order.
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

std::weak_ordering compare_pre_releases(std::string_view a, std::string_view b) {
  // Both empty gives equivalent; an empty side alone compares greater, since true orders above
  // false.
  if (a.empty() || b.empty()) return a.empty() <=> b.empty();  // a release outranks its pre-releases
  const std::vector<std::string_view> left = split_dots(a);
  const std::vector<std::string_view> right = split_dots(b);
  for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
    const bool left_numeric = all_digits(left[i]);
    const bool right_numeric = all_digits(right[i]);
    std::weak_ordering order = std::weak_ordering::equivalent;
    if (left_numeric && right_numeric) {
      order = compare_numeric_identifiers(left[i], right[i]);
    } else if (left_numeric != right_numeric) {
      // A numeric identifier ranks below an alphanumeric one, e.g. "alpha.1" before "alpha.beta".
      order = left_numeric ? std::weak_ordering::less : std::weak_ordering::greater;
    } else {
      // Non-numeric identifiers compare byte by byte, so capitals sort before lowercase letters.
      order = left[i].compare(right[i]) <=> 0;
    }
    if (order != 0) return order;
  }
  // With all shared identifiers equal, the longer list is greater: "alpha" before "alpha.1".
  return left.size() <=> right.size();
}

}  // namespace

support::Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  auto refuse = [&](const std::string& reason) {
    return support::fail("\"" + std::string(text) + "\" is not a semantic version: " + reason + ".");
  };
  std::string_view rest = text;
  SemanticVersion version;

  // The build part is cut off first so that a "-" inside it is not taken as the start of a
  // pre-release: "1.0.0+build-7" has no pre-release.
  if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = std::string(rest.substr(plus + 1));
    rest = rest.substr(0, plus);
    if (auto checked = check_identifiers(version.build, "build metadata", false); !checked)
      return refuse(checked.error());
  }
  // The first "-" starts the pre-release, so later hyphens stay inside it: "1.0.0-rc-1" has the
  // pre-release "rc-1".
  if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(rest.substr(dash + 1));
    rest = rest.substr(0, dash);
    if (auto checked = check_identifiers(version.pre_release, "pre-release", true); !checked)
      return refuse(checked.error());
  }

  const std::vector<std::string_view> numbers = split_dots(rest);
  if (numbers.size() != 3) return refuse("it needs exactly three numbers, major.minor.patch");
  auto major = parse_number(numbers[0], "major");
  if (!major) return refuse(major.error());
  auto minor = parse_number(numbers[1], "minor");
  if (!minor) return refuse(minor.error());
  auto patch = parse_number(numbers[2], "patch");
  if (!patch) return refuse(patch.error());
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::weak_ordering compare_precedence(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto order = a.major <=> b.major; order != 0) return order;
  if (auto order = a.minor <=> b.minor; order != 0) return order;
  if (auto order = a.patch <=> b.patch; order != 0) return order;
  // The build field is never consulted, so versions that differ only in build metadata compare as
  // equivalent.
  return compare_pre_releases(a.pre_release, b.pre_release);
}

}  // namespace framework
