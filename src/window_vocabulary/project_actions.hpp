#pragma once

// Project actions: the five things a launcher page can be asked to do, named
// by the labels of the menu items that do them. A new launcher window's
// start object carries one, new_project_window accepts one, and the menus
// spell their items with these same texts. "…" is U+2026, never three full
// stops, and actions compare byte for byte.

#include <array>
#include <string_view>

namespace window_vocabulary {

inline constexpr std::string_view new_ufo_action = "New UFO\u2026";
inline constexpr std::string_view open_recent_action = "Open Recent\u2026";
inline constexpr std::string_view import_font_action = "Import Font\u2026";
inline constexpr std::string_view open_project_action = "Open Project\u2026";
inline constexpr std::string_view open_cloud_project_action = "Open Cloud Project\u2026";

inline constexpr std::array<std::string_view, 5> project_actions = {
    new_ufo_action, open_recent_action, import_font_action, open_project_action, open_cloud_project_action,
};

// Exactly one of the five, with case; nothing trimmed. "close-window" is
// not a project action (close_project accepts it on its own).
bool is_project_action(std::string_view text);

}  // namespace window_vocabulary
