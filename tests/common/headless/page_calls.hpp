#pragma once

// A page's calls made through the headless platform, waited for: the answer,
// or an error when the call could not be made or no answer came in time.

#include <chrono>
#include <optional>
#include <string>

#include "framework/invocation.hpp"
#include "framework/scheme.hpp"
#include "platform/headless/headless_platform.hpp"

namespace test_support {

inline constexpr std::chrono::seconds page_call_timeout{30};

framework::Result<framework::InvokeAnswer> invoke_and_wait(platform::headless::HeadlessPlatform& platform,
                                                           const framework::Label& webview, const std::string& name,
                                                           framework::Payload payload = support::Json::object(),
                                                           std::optional<std::string> page_url = std::nullopt);

// An answer as one text to compare: its value (a string as it is, anything
// else as JSON), or "error: <value>" when it was refused.
std::string answer_text(const framework::InvokeAnswer& answer);

// The same for a call without arguments, made and waited for here; "call
// failed: <why>" when it could not be made or no answer came.
std::string answer_text(platform::headless::HeadlessPlatform& platform, const framework::Label& webview,
                        const std::string& name, std::optional<std::string> page_url = std::nullopt);

// A page's plain request: GET `uri`, with no headers and no body.
framework::SchemeRequest get_request(std::string uri);

framework::Result<framework::SchemeResponse> request_and_wait(platform::headless::HeadlessPlatform& platform,
                                                              const framework::Label& webview,
                                                              const std::string& scheme, const std::string& uri);

}  // namespace test_support
