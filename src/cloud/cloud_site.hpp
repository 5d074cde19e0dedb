#pragma once

// The cloud site: the base address of the cloud service, which the local
// runtime's resources name in one small text file.
//
// read_cloud_site, in this order, the first failure answering:
//  - the resource folder (the framework's text);
//  - the file read whole as UTF-8 (the system's text, or "stream did not
//    contain valid UTF-8");
//  - the text trimmed of white space at both ends and parsed as an absolute
//    URL (the parser's text);
//  - is_accepted_site of what the parser made of it, else
//    invalid_cloud_site_text.
// BLOCKING (the file): for the blocking pool.
//
// is_accepted_site: scheme https with any host, or http with exactly the
// host localhost, 127.0.0.1 or [::1]; any port and path. The parser has
// lower-cased scheme and host already, so "HTTP://LOCALHOST" passes and
// 127.0.0.2 does not.

#include <filesystem>

#include "framework/app.hpp"
#include "support/result.hpp"
#include "support/url/url.hpp"

namespace cloud {

inline constexpr const char* site_file_resource = "local-runtime/vanto-local/_internal/desktop-site";
inline constexpr const char* invalid_cloud_site_text = "Invalid cloud site";

bool is_accepted_site(const support::url::Url& site);

support::Result<support::url::Url> read_cloud_site(const framework::App& app);

}  // namespace cloud
