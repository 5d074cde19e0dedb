/*
 * Splits each path into drive, root, leading "." and name components with a lazy walker over the
 * text, then steps two walkers side by side. The first pair that differs, or the side that runs
 * out first, decides the outcome, and both equality and the prefix test are read from that one
 * outcome. Nothing is copied: components are views into the caller's strings, which must outlive
 * the comparison.
 */
#include "support/files/path_compare.hpp"

#include <cstddef>

#include "support/text/ascii.hpp"

namespace support::files {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

enum class ComponentKind { drive, root, current_folder, name };

struct Component {
  ComponentKind kind;
  std::string_view text;

  bool operator==(const Component& other) const {
    if (kind != other.kind) return false;
    // Only a drive ignores letter case, so "c:" equals "C:" while names must match exactly.
    if (kind == ComponentKind::drive) return support::text::equals_ignoring_ascii_case(text, other.text);
    return text == other.text;
  }
};

// Walks a path's components in order: an optional drive, an optional root,
// an optional leading ".", then the names (".." included, as a name).
class Components {
 public:
  explicit Components(std::string_view path) : rest_(path) {
    // A drive is recognised only at the very start, so "a:b" walks as drive "a:" followed by the
    // name "b".
    if (rest_.size() >= 2 && is_ascii_letter(rest_[0]) && rest_[1] == ':') {
      pending_drive_ = true;
    }
  }

  // False when no component is left.
  bool next(Component& component) {
    if (pending_drive_) {
      pending_drive_ = false;
      component = {ComponentKind::drive, rest_.substr(0, 2)};
      rest_.remove_prefix(2);
      return true;
    }
    // The root and the leading "." are looked for only once, right after any drive, so "C:a" has
    // no root and "/./a" walks as root, "a".
    if (at_start_) {
      at_start_ = false;
      if (!rest_.empty() && is_separator(rest_.front())) {
        skip_separators();
        component = {ComponentKind::root, {}};
        return true;
      }
      const std::string_view first = rest_.substr(0, name_length());
      if (first == ".") {
        rest_.remove_prefix(1);
        skip_separators();
        component = {ComponentKind::current_folder, first};
        return true;
      }
    }
    for (;;) {
      skip_separators();
      if (rest_.empty()) return false;
      const std::string_view name = rest_.substr(0, name_length());
      rest_.remove_prefix(name.size());
      // A "." after the first component is skipped, so "a/./b" walks as "a", "b".
      if (name == ".") continue;
      component = {ComponentKind::name, name};
      return true;
    }
  }

 private:
  std::size_t name_length() const {
    std::size_t length = 0;
    while (length < rest_.size() && !is_separator(rest_[length])) ++length;
    return length;
  }

  void skip_separators() {
    while (!rest_.empty() && is_separator(rest_.front())) rest_.remove_prefix(1);
  }

  std::string_view rest_;
  bool pending_drive_ = false;
  bool at_start_ = true;
};

// path_longer means every component of the prefix matched and the path still has more.
enum class Match { equal, path_longer, prefix_longer, different };

Match compare_components(std::string_view path, std::string_view prefix) {
  Components path_components(path);
  Components prefix_components(prefix);
  Component from_path{};
  Component from_prefix{};
  for (;;) {
    const bool path_has = path_components.next(from_path);
    const bool prefix_has = prefix_components.next(from_prefix);
    // Both walkers ending on the same step means the components matched in number and text.
    if (!path_has && !prefix_has) return Match::equal;
    if (!prefix_has) return Match::path_longer;
    if (!path_has) return Match::prefix_longer;
    if (!(from_path == from_prefix)) return Match::different;
  }
}

}  // namespace

bool paths_equal(std::string_view a, std::string_view b) { return compare_components(a, b) == Match::equal; }

// Equal paths count as starting with each other, so "/p" starts with "/p/".
bool path_starts_with(std::string_view path, std::string_view prefix) {
  const Match match = compare_components(path, prefix);
  return match == Match::equal || match == Match::path_longer;
}

}  // namespace support::files
