/*
 * Turns an accelerator string into GTK's accelerator syntax. The text is split on '+'; every part
 * but the last must be a modifier and the last must be the key. Any part that is not recognised
 * makes the whole conversion fail. Modifiers are matched without regard to case, and each GTK
 * modifier tag is written once, in the order it first appears.
 */
#include "platform/gtk/accelerator.hpp"

#include <array>
#include <utility>
#include <vector>

#include "support/text/ascii.hpp"

namespace platform::gtk {

namespace {

using support::text::to_ascii_lower;

// Expects the part already lowercased. An empty part, as in "Ctrl+" or "+A", matches nothing, so
// the accelerator is rejected.
std::optional<std::string> modifier_name(const std::string& lower) {
  if (lower == "cmdorctrl" || lower == "commandorcontrol" || lower == "ctrl" || lower == "control") {
    return "<Control>";
  }
  if (lower == "alt" || lower == "option") return "<Alt>";
  if (lower == "shift") return "<Shift>";
  if (lower == "super" || lower == "cmd" || lower == "command" || lower == "meta") return "<Super>";
  return std::nullopt;
}

std::optional<std::string> key_name(const std::string& key) {
  if (key.size() == 1) {
    const char c = key[0];
    // GTK names letter keys in lowercase, so "S" gives "s" (as in "Ctrl+S" -> "<Control>s").
    if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 'a'));
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return key;
    static constexpr std::array<std::pair<char, const char*>, 11> punctuation{{
        {'=', "equal"},
        {'-', "minus"},
        {'[', "bracketleft"},
        {']', "bracketright"},
        {'/', "slash"},
        {'\\', "backslash"},
        {',', "comma"},
        {'.', "period"},
        {';', "semicolon"},
        {'\'', "apostrophe"},
        {'`', "grave"},
    }};
    for (const auto& [symbol, name] : punctuation) {
      if (c == symbol) return name;
    }
    return std::nullopt;
  }
  const std::string lower = to_ascii_lower(key);
  // Matches "F1" to "F24" as two or three characters after lowering. "fn" fails the digit check,
  // "f25" fails the range check, and "f07" fails the leading-zero check on lower[1]. A lone "f"
  // never reaches this test because the one-character branch above takes it.
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    int number = 0;
    for (std::size_t i = 1; i < lower.size(); ++i) {
      if (lower[i] < '0' || lower[i] > '9') return std::nullopt;
      number = number * 10 + (lower[i] - '0');
    }
    if (number >= 1 && number <= 24 && lower[1] != '0') return "F" + std::to_string(number);
    return std::nullopt;
  }
  // Longer names are compared lowercased. The "Plus" written by the "Ctrl++" rewrite lands here as
  // "plus".
  static constexpr std::array<std::pair<const char*, const char*>, 22> named{{
      {"delete", "Delete"},    {"backspace", "BackSpace"}, {"tab", "Tab"},
      {"enter", "Return"},     {"return", "Return"},       {"escape", "Escape"},
      {"esc", "Escape"},       {"space", "space"},         {"up", "Up"},
      {"down", "Down"},        {"left", "Left"},           {"right", "Right"},
      {"arrowup", "Up"},       {"arrowdown", "Down"},      {"arrowleft", "Left"},
      {"arrowright", "Right"}, {"home", "Home"},           {"end", "End"},
      {"pageup", "Page_Up"},   {"pagedown", "Page_Down"},  {"insert", "Insert"},
      {"plus", "plus"},
  }};
  for (const auto& [text, name] : named) {
    if (lower == text) return name;
  }
  return std::nullopt;
}

// Keeps empty parts: "Ctrl++" gives {"Ctrl", "", ""} and "" gives {""}. An empty text therefore
// has an empty key and yields none.
std::vector<std::string> split_on_plus(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == '+') {
      parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  parts.push_back(current);
  return parts;
}

}  // namespace

std::optional<std::string> gtk_accelerator(const std::string& text) {
  std::vector<std::string> parts = split_on_plus(text);
  // "Ctrl++" names the plus key: its last two parts are empty.
  if (parts.size() >= 3 && parts.back().empty() && parts[parts.size() - 2].empty()) {
    // Turns {"Ctrl", "", ""} into {"Ctrl", "Plus"}: one empty part is dropped and the other
    // becomes the key.
    parts.pop_back();
    parts.back() = "Plus";
  }
  std::string modifiers;
  // Every part before the last is a modifier. A repeat is written once, so "Ctrl+Control+S" gives
  // "<Control>s".
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto modifier = modifier_name(to_ascii_lower(parts[i]));
    if (!modifier) return std::nullopt;
    if (modifiers.find(*modifier) == std::string::npos) modifiers += *modifier;
  }
  auto key = key_name(parts.back());
  if (!key) return std::nullopt;
  return modifiers + *key;
}

}  // namespace platform::gtk
