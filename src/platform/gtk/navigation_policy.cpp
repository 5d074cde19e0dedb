#include "platform/gtk/navigation_policy.hpp"

#include <cstring>

#include "platform/gtk/core.hpp"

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
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto& host = *static_cast<WebviewHost*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr || always_allowed(uri) || host.core.events == nullptr) return FALSE;
  if (host.core.events->on_navigation(host.label, uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void connect_navigation_policy(WebviewHost& host) {
  g_signal_connect(host.view.get(), "decide-policy", G_CALLBACK(on_decide_policy), &host);
}

}  // namespace platform::gtk
