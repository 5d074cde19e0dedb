#pragma once

// Content-security-policy hash sources of the page folder's scripts. A web
// engine hashes a script's text after its line ends have been normalised, so
// every CRLF becomes LF before hashing.

#include <map>
#include <string>
#include <vector>

#include "configuration/generator/page_folder.hpp"

namespace configuration::generator {

std::string without_carriage_returns_before_line_feeds(const std::string& text);

// "'sha256-<standard base64 of the SHA-256 of the normalised text>'".
std::string script_hash_source(const std::string& script);

// The texts of the script elements written inside an HTML page, in order:
// those without a src attribute and with some content.
std::vector<std::string> inline_scripts(const std::string& html);

struct ScriptDigests {
  std::vector<std::string> global;                        // one per script file
  std::map<std::string, std::vector<std::string>> pages;  // only pages with scripts inside
};

ScriptDigests digest_scripts(const std::vector<PageFile>& files);

}  // namespace configuration::generator
