#pragma once

// Serves the embedded page files under the framework's asset scheme.

#include <string>

#include "framework/assets.hpp"
#include "framework/scheme.hpp"

namespace framework {

// The path of the address, without a trailing "/", is the key; the bare
// address stands for "/index.html". The key is tried as it is, then with
// ".html", then with "/index.html", and last "/index.html" itself, so an
// address that names no file gets the main page. No Content-Security-Policy
// header is added.
SchemeResponse serve_asset(const Assets& assets, const std::string& uri);

// "text/html" for ".html" and the like; "application/octet-stream" when unknown.
std::string content_type_for(const std::string& key);

}  // namespace framework
