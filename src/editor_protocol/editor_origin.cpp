/*
 * Delegates to the framework's scheme-origin test, checked against the editor scheme's name.
 */
#include "editor_protocol/editor_origin.hpp"

#include "framework/scheme_origin.hpp"

namespace editor_protocol {

bool is_editor_origin_url(const support::url::Url& url) { return framework::is_scheme_origin_url(url, scheme); }

}  // namespace editor_protocol
