// The cloud service's answer, any status, headers and body, for an image
// request or another. What reaches the page must keep the screen's promises:
// no redirect, no 2xx of a type the page did not ask for, only the three
// headers of a passed answer (and their content type visible ASCII), a bare
// status otherwise, and an error status kept as the service gave it.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/cloud_exchange.hpp"
#include "fuzz_check.hpp"

namespace {

// Header names cover the three letter cases of content-type, two other names and "content-typ", a
// near miss that must never count as the content type.
constexpr std::array<std::string_view, 6> header_names = {"content-type",  "Content-Type", "CONTENT-TYPE",
                                                          "cache-control", "location",     "content-typ"};

// Content types include some that must fail the type checks, such as " image/png" with a leading
// space and "Image/PNG" in upper case.
constexpr std::array<std::string_view, 8> content_types = {
    "application/json", "application/json; charset=utf-8", "image/png",  "image/webp;q=1",
    "text/html",        "application/octet-stream",        " image/png", "Image/PNG"};

// Tab or any byte from 0x20 to 0x7e; an empty text passes because all_of holds on no characters.
bool visible_or_tab(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); });
}

// Only the part before the first ";" is compared, so "image/webp;q=1" gives "image/webp" and
// passes, while " image/png" and "Image/PNG" fail.
bool is_image_media_type(std::string_view content_type) {
  const std::string_view media = content_type.substr(0, content_type.find(';'));
  return media == "image/png" || media == "image/gif" || media == "image/jpeg" || media == "image/webp";
}

// A prefix test: "application/json; charset=utf-8" passes, and so does any value that starts with
// "image/png".
bool is_data_type(std::string_view content_type) {
  return content_type.starts_with("application/json") || content_type.starts_with("application/octet-stream") ||
         content_type.starts_with("image/png");
}

// Stops at the first header whose name is content-type in any case: if its value has a byte
// outside tab and 0x20 to 0x7e, the result is empty and later content-type headers are not looked
// at.
std::string first_usable_content_type(const std::vector<support::http::Header>& headers) {
  for (const auto& header : headers) {
    std::string lower = header.name;
    std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
    if (lower == "content-type") return visible_or_tab(header.value) ? header.value : std::string();
  }
  return {};
}

}  // namespace

// The first byte decides whether the request is for an image; then come the status, up to four
// headers, and the rest of the input as the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool image_request = input.ConsumeBool();
  support::http::Response answer;
  // Takes statuses outside the usual classes too, up to 999, so that a status the screen does not
  // know must still be kept or turned into 502.
  answer.status = input.ConsumeIntegralInRange(100, 999);
  const int header_count = input.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < header_count; ++i) {
    const std::string name(input.PickValueInArray(header_names));
    std::string value =
        input.ConsumeBool() ? std::string(input.PickValueInArray(content_types)) : input.ConsumeRandomLengthString(64);
    answer.headers.push_back({name, std::move(value)});
  }
  answer.body = input.ConsumeRemainingBytesAsString();
  // The checks compare against this copy, so they test what was sent and not what the call may
  // have done to answer.
  const support::http::Response sent = answer;

  const framework::SchemeResponse screened = cloud::screened_answer(image_request, answer);
  const int status = sent.status;
  const bool success = status >= 200 && status <= 299;
  const bool redirect = status >= 300 && status <= 399;

  const std::string given = cloud::usable_content_type(sent.headers);
  fuzz::require(given == first_usable_content_type(sent.headers),
                "the content type is the first one named so, in any case, when all of it is visible ASCII");
  fuzz::require(!(screened.status >= 300 && screened.status <= 399), "no redirect reaches a page");
  // Whether the answer passed is read only from its headers: a refused answer must have none.
  const bool passed = !screened.headers.empty();
  if (!passed) {
    fuzz::require(screened.body.empty(), "a refused answer is a bare status");
    // For example, a refused 204 or 302 becomes 502, while a refused 404 or 503 keeps its status.
    fuzz::require(screened.status == ((success || redirect) ? 502 : status),
                  "a refused 2xx or 3xx is 502; any other status is kept");
    return 0;
  }

  fuzz::require(screened.status == status && screened.body == sent.body, "a passed answer keeps status and body");
  fuzz::require(screened.headers.size() == 3 && screened.headers[0].name == "content-type" &&
                    screened.headers[1].name == "cache-control" && screened.headers[1].value == "no-store" &&
                    screened.headers[2].name == "x-content-type-options" && screened.headers[2].value == "nosniff",
                "a passed answer has exactly its three headers");
  const std::string& content_type = screened.headers[0].value;
  fuzz::require(!content_type.empty() && visible_or_tab(content_type), "the content type passed on is visible ASCII");

  // Together with the check above, this means the service's type is passed on only when it is
  // non-empty and visible ASCII; an empty one becomes "application/json".
  fuzz::require(content_type == (given.empty() ? "application/json" : given),
                "the content type passed on is the service's, or JSON when it gave none");
  // This holds for given itself, so a 2xx image answer with no usable content type cannot pass.
  if (success && image_request)
    fuzz::require(is_image_media_type(given), "an image request's 2xx is one of the four image types");
  if (success && !image_request)
    fuzz::require(given.empty() || is_data_type(given), "another 2xx is untyped or of the accepted types");
  return 0;
}
