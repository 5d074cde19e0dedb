#pragma once

// Which built-in commands a page may invoke, from which web views. A command
// name is "plugin:<family>|<command>".

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/labels.hpp"

namespace framework {

// "*" matches any run of characters, none included; "?" matches one.
// Everything else matches itself, case-sensitively, and the whole label must match.
bool matches_label_pattern(const std::string& pattern, const std::string& label);

struct AccessContext {
  enum class Kind { local, remote };
  Kind kind = Kind::local;
  std::string remote_url_pattern;  // remote entries: pattern over the page address
};

struct AccessEntry {
  AccessContext context;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
};

struct AccessList {
  std::map<std::string, std::vector<AccessEntry>> allowed;
  std::map<std::string, std::vector<AccessEntry>> denied;
  // Whether the application's own commands are subject to the list.
  bool app_commands_listed = false;
};

struct AccessRequest {
  std::string command;  // full name
  Label webview;
  Label window;
  bool local_page = false;
  std::string page_url;
};

// The text a refused request is answered with.
std::string not_allowed_text(const std::string& command);

// Whether the request may go on to its handler.
bool is_allowed(const AccessList& list, const AccessRequest& request);

}  // namespace framework
