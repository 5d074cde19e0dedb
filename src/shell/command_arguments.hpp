#pragma once

// Taking a command's arguments out of its invocation. Arguments are keys of
// a JSON object; keys a command does not name are ignored, and arguments that
// are not an object count as having no keys. Each error text names the key
// and the command.

#include <optional>
#include <string>
#include <vector>

#include "framework/invocation.hpp"
#include "support/result.hpp"

namespace shell {

// Required; must be a JSON string.
support::Result<std::string> text_argument(const framework::Invocation& invocation, const std::string& key);
// A missing key and null both give none; otherwise a JSON string.
support::Result<std::optional<std::string>> optional_text_argument(const framework::Invocation& invocation,
                                                                   const std::string& key);
// Required; a JSON array of strings, empty allowed.
support::Result<std::vector<std::string>> text_list_argument(const framework::Invocation& invocation,
                                                             const std::string& key);

}  // namespace shell
