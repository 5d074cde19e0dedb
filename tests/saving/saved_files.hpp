#pragma once

// What save_helper and the tests that drive it agree on: the three kinds of
// save the shell makes, where each one's file lies under a home folder, and
// contents that can be told apart from any part of themselves.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace saving_test {

enum class SaveKind { draft, export_font, window_state };

inline constexpr SaveKind save_kinds[] = {SaveKind::draft, SaveKind::export_font, SaveKind::window_state};

std::string_view kind_name(SaveKind kind);
std::optional<SaveKind> kind_named(std::string_view name);

// `home`/<identifier of the headless test application>: with XDG_CONFIG_HOME
// set to `home` the window-state file's own folder; drafts and exports are
// saved there too.
std::filesystem::path saved_folder(const std::filesystem::path& home);
std::filesystem::path saved_file(SaveKind kind, const std::filesystem::path& home);

// A draft's or an export's content: `size` bytes of one letter, which
// changes with `version`; only version 0 is "a"s.
std::string body_version(std::size_t version, std::size_t size);
bool is_whole_body(std::string_view bytes, std::size_t size);

// A window-state file with "main" (at `main_width`) and `other_windows`
// windows more, as the facility writes it.
std::string window_states_document(std::size_t other_windows, std::uint32_t main_width);
// The facility's whole document for "main" and `other_windows` windows:
// it reads back into exactly these bytes.
bool is_whole_window_states(const std::string& text, std::size_t other_windows);

// What a save being killed meets: large enough that a kill often lands
// inside one.
inline constexpr std::size_t repeated_body_size = 1024 * 1024;
// The window state's document is an ordered JSON object, whose inserts
// search it whole: thousands of windows would make it slow to build.
inline constexpr std::size_t repeated_other_windows = 800;

// What a single save that is to fail writes, and what it replaces.
inline constexpr std::size_t single_body_size = 256 * 1024;
inline constexpr std::size_t old_body_size = 1000;
inline constexpr std::size_t old_other_windows = 200;
std::string old_content(SaveKind kind);

}  // namespace saving_test
