/*
 * Turns the headless platform's asynchronous page calls and scheme requests into blocking results.
 * It uses one template that waits on the returned future for at most page_call_timeout.
 * answer_text flattens an answer into one string that a test can compare.
 */
#include "common/headless/page_calls.hpp"

#include <future>
#include <utility>

namespace test_support {

namespace {

// There are three outcomes: the platform's refusal with its error passed through, no answer within
// page_call_timeout, or the future's value. get() is only reached once the future is ready, so it
// does not block.
template <class T>
framework::Result<T> wait_for(framework::Result<std::future<T>> pending) {
  if (!pending) return support::fail(pending.error());
  if (pending->wait_for(page_call_timeout) != std::future_status::ready) {
    return support::fail("no answer in time");
  }
  return pending->get();
}

}  // namespace

framework::Result<framework::InvokeAnswer> invoke_and_wait(platform::headless::HeadlessPlatform& platform,
                                                           const framework::Label& webview, const std::string& name,
                                                           framework::Payload payload,
                                                           std::optional<std::string> page_url) {
  return wait_for(platform.invoke(webview, name, std::move(payload), std::move(page_url)));
}

framework::Result<framework::SchemeResponse> request_and_wait(platform::headless::HeadlessPlatform& platform,
                                                              const framework::Label& webview,
                                                              const std::string& scheme, const std::string& uri) {
  return wait_for(platform.request(webview, scheme, get_request(uri)));
}

framework::SchemeRequest get_request(std::string uri) {
  return {.method = "GET", .uri = std::move(uri), .headers = {}, .body = {}};
}

std::string answer_text(const framework::InvokeAnswer& answer) {
  // For example, the string "hi" gives "hi" and the number 5 gives "5"; a refusal carrying the
  // string "denied" gives "error: denied".
  const std::string value = answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
  return answer.ok ? value : "error: " + value;
}

std::string answer_text(platform::headless::HeadlessPlatform& platform, const framework::Label& webview,
                        const std::string& name, std::optional<std::string> page_url) {
  // The payload is an empty JSON object, the same as invoke_and_wait's default.
  auto answer = invoke_and_wait(platform, webview, name, support::Json::object(), std::move(page_url));
  // This prefix sets a call that never got an answer apart from one that was refused, which reads
  // "error: ...".
  if (!answer) return "call failed: " + answer.error();
  return answer_text(*answer);
}

}  // namespace test_support
