/*
 * Turns the grant resolved at build time into the framework's access list. Each granted command
 * gets its own copy of one local-only entry carrying the grant's window and web view patterns.
 */
#include "configuration/access_grant.hpp"

namespace configuration {

framework::AccessList access_list_from(const AccessGrant& grant) {
  framework::AccessEntry entry;
  entry.context.kind = framework::AccessContext::Kind::local;
  entry.window_patterns.assign(grant.window_patterns.begin(), grant.window_patterns.end());
  entry.webview_patterns.assign(grant.webview_patterns.begin(), grant.webview_patterns.end());

  framework::AccessList list;
  for (std::string_view command : grant.commands) list.allowed[std::string(command)] = {entry};
  list.app_commands_listed = false;
  return list;
}

}  // namespace configuration
