/*
 * Hands the editor-origin test to the framework's scheme-origin check, with editor_scheme as the
 * scheme.
 */
#include "window_vocabulary/editor_origin.hpp"

#include "framework/scheme_origin.hpp"

namespace window_vocabulary {

bool is_editor_origin_url(const support::url::Url& url) { return framework::is_scheme_origin_url(url, editor_scheme); }

}  // namespace window_vocabulary
