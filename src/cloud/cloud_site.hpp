#pragma once

// The cloud site: the base address of the cloud service, which the local
// runtime's resources name in one small text file.
//
// read_cloud_site, in this order, the first failure answering:
//  - the resource folder (the framework's text);
//  - the file read whole as UTF-8: a regular file (a link to one is
//    followed) of at most site_file_limit bytes, opened without waiting, so
//    a FIFO or a device there is refused at once (files::read_regular_file's
//    texts, the system's text, or "stream did not contain valid UTF-8");
//  - a leading byte-order mark dropped, the text trimmed of white space at
//    both ends; a control character left in it (C0, DEL, C1: a second line,
//    say, which the URL parser would join onto the host) is
//    invalid_cloud_site_text;
//  - parsed as an absolute URL (the parser's text);
//  - is_accepted_site of what the parser made of it, else
//    invalid_cloud_site_text.
// BLOCKING (the file): for the blocking pool.
//
// is_accepted_site: scheme https with any host, or http with exactly the
// host localhost, 127.0.0.1 or [::1]; any port and path; no user name and no
// password, which would go into every request's address and into the cable
// address the editor page gets. The parser has lower-cased scheme and host
// already, so "HTTP://LOCALHOST" passes and 127.0.0.2 does not; it drops an
// empty user name and password, so "https://@host" and "https://:@host" are
// "https://host/" and pass.

#include <cstddef>
#include <filesystem>

#include "framework/app.hpp"
#include "support/result.hpp"
#include "support/url/url.hpp"

namespace cloud {

inline constexpr const char* site_file_resource = "local-runtime/vanto-local/_internal/desktop-site";
inline constexpr const char* invalid_cloud_site_text = "Invalid cloud site";
// One address needs far less; the site is copied into every request.
inline constexpr std::size_t site_file_limit = 64 * 1024;

bool is_accepted_site(const support::url::Url& site);

support::Result<support::url::Url> read_cloud_site(const framework::App& app);

}  // namespace cloud
