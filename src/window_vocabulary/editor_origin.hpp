#pragma once

// Which addresses belong to the editor scheme's own origin. One rule for the
// scheme's request gate and for the navigation filter of editor web views,
// so that the pages an editor web view may show are the ones the scheme serves.
//
// An address qualifies when it has no port (the parser drops a default one,
// so "http://vanto-editor.localhost:80" has none), an empty user name and no
// password, and is either "vanto-editor" with host "localhost" or "http" with
// host "vanto-editor.localhost". Scheme and host are compared exactly as the
// parser gives them: it lower-cases both for http, but keeps the host of a
// vanto-editor address as written, so "vanto-editor://LOCALHOST" does not
// qualify. Path, query and fragment are not looked at. Pure; any thread.

#include "support/url/url.hpp"

namespace window_vocabulary {

inline constexpr const char* editor_scheme = "vanto-editor";

bool is_editor_origin_url(const support::url::Url& url);

}  // namespace window_vocabulary
