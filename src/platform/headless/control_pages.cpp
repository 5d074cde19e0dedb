// Injected page traffic: command invocations and scheme requests.

#include <memory>

#include "platform/headless/headless_platform.hpp"

namespace platform::headless {

using framework::Label;
using framework::Result;
using framework::Status;

// Builds the answer channel first, then runs the delivery on the loop thread; the returned future
// is ready only once the framework calls the responder, which may happen after this call has
// returned.
Result<std::future<framework::InvokeAnswer>> HeadlessPlatform::invoke(const Label& webview, std::string name,
                                                                      framework::Payload payload,
                                                                      std::optional<std::string> page_url) {
  // The promise is shared with the responder's callback so it stays alive however long the
  // framework keeps the responder.
  auto answer = std::make_shared<std::promise<framework::InvokeAnswer>>();
  auto future = answer->get_future();
  // Runs through loop_.call; off the loop thread while the loop is not running, injection_events
  // fails with loop_not_running_text and no future is returned.
  auto work = [&]() -> Status {
    TRY_ASSIGN(auto* events, injection_events());
    TRY_ASSIGN(std::string url, with_table([&](WindowTable& table) -> Result<std::string> {
                 TRY_ASSIGN(auto* record, table.webview(webview));
                 // An explicit page_url wins; otherwise the web view's recorded address is
                 // reported as the page's origin.
                 return page_url.value_or(record->url);
               }));
    framework::InvokeResponder responder(
        name, [answer](framework::InvokeAnswer given) { answer->set_value(std::move(given)); });
    events->on_invoke(webview, url, std::move(name), std::move(payload), std::move(responder));
    return support::ok();
  };
  // A failure from the work (unknown web view, no loop) is returned in place of the future.
  TRY(loop_.call(work));
  return future;
}

Result<std::future<framework::SchemeResponse>> HeadlessPlatform::request(const Label& webview,
                                                                         const std::string& scheme,
                                                                         framework::SchemeRequest request) {
  auto answer = std::make_shared<std::promise<framework::SchemeResponse>>();
  auto future = answer->get_future();
  auto work = [&]() -> Status {
    TRY_ASSIGN(auto* events, injection_events());
    // Only checks that the web view exists; the scheme itself is not checked against the
    // registered ones.
    TRY(with_table([&](WindowTable& table) { return table.require_webview(webview); }));
    framework::SchemeResponder responder(
        [answer](framework::SchemeResponse given) { answer->set_value(std::move(given)); });
    events->on_scheme_request(scheme, webview, std::move(request), std::move(responder));
    return support::ok();
  };
  TRY(loop_.call(work));
  return future;
}

}  // namespace platform::headless
