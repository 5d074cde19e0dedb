/*
 * Connects a web view's decide-policy handler. The handler refuses new-window actions, lets
 * about:blank and about:srcdoc through, and blocks the http loopback form of the served schemes.
 * Every other navigation is put to the application's filter. Returning FALSE leaves the decision
 * to WebKit's default.
 */
#include "platform/gtk/navigation_policy.hpp"

#include <cstring>

#include "platform/gtk/core.hpp"
#include "support/url/url.hpp"

namespace platform::gtk {

namespace {

bool always_allowed(const char* uri) {
  return std::strcmp(uri, "about:blank") == 0 || std::strcmp(uri, "about:srcdoc") == 0;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Response decisions, and any other decision type, get WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto& host = *static_cast<WebviewHost*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A request without a URI gets the default handling.
  if (uri == nullptr || always_allowed(uri)) return FALSE;
  if (is_loopback_form_of_scheme(uri, host.core.web.schemes())) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Without an events receiver, every navigation that reaches this point is allowed.
  if (host.core.events == nullptr) return FALSE;
  if (host.core.events->on_navigation(host.label, uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void connect_navigation_policy(WebviewHost& host) {
  g_signal_connect(host.view.get(), "decide-policy", G_CALLBACK(on_decide_policy), &host);
}

bool is_loopback_form_of_scheme(std::string_view uri, const std::vector<std::string>& schemes) {
  auto url = support::url::Url::parse(uri);
  if (!url || url->scheme() != "http") return false;
  const auto host = url->host();
  if (!host) return false;
  for (const auto& scheme : schemes) {
    if (*host == scheme + ".localhost") return true;
  }
  return false;
}

}  // namespace platform::gtk
