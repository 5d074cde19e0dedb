#pragma once

// The cloud editor's own files, from the local runtime's editor-assets
// folder, for every GET of a cloud web view that goes neither to the cloud
// service nor to an image.
//
// The path names its file as editor_file_name.hpp says ("/edit/<uid>" is
// the editor page); a path that names none, or a file that is not readable,
// is an empty 404.
//
// The editor page needs the cable address (none: an empty 401, once the
// file has been read): its invalid UTF-8 is shown as U+FFFD, every
// `name="desktop-cable-url" content=""` gets the address, and its policy lets
// it connect to the address's origin. Every other file goes out byte for
// byte. A 200 carries exactly Content-Type, Content-Security-Policy and
// X-Content-Type-Options. The file is read whole on every request, on the
// calling thread: BLOCKING.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "framework/scheme.hpp"
#include "support/url/url.hpp"

namespace cloud {

// The policy line with these connect sources.
std::string editor_policy(std::string_view connect_sources);

framework::SchemeResponse serve_editor_asset(const std::filesystem::path& folder, std::string_view path,
                                             const std::optional<support::url::Url>& cable);

}  // namespace cloud
