/*
 * Splits a plugin command name into views of its family and its command.
 */
#include "framework/plugin_command.hpp"

namespace framework {

std::optional<PluginCommand> split_plugin_name(std::string_view name) {
  if (!is_plugin_name(name)) return std::nullopt;
  const std::string_view rest = name.substr(plugin_name_prefix.size());
  // The first bar splits the name; any later bars stay in the command.
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return PluginCommand{rest.substr(0, bar), rest.substr(bar + 1)};
}

}  // namespace framework
