#pragma once

// How a command's name reads when it asks for a built-in family rather than
// the application: "plugin:<family>|<command>", the family up to the first
// "|", the command everything after it (further "|"s included, so that no
// command can pass for another family's). Pure; any thread.

#include <optional>
#include <string_view>

namespace framework {

inline constexpr std::string_view plugin_name_prefix = "plugin:";

struct PluginCommand {
  std::string_view family;
  std::string_view command;
};

// Whether the name asks for a built-in family at all; such a name is never
// the application's, even when it does not split.
inline bool is_plugin_name(std::string_view name) { return name.starts_with(plugin_name_prefix); }

// The family and command of a plugin name, views into it; none for a name
// that is no plugin name or has no "|".
std::optional<PluginCommand> split_plugin_name(std::string_view name);

}  // namespace framework
