#include "support/http/curl_exchange.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/http/curl_library.hpp"
#include "support/http/request_checks.hpp"
#include "support/http/response_head_reader.hpp"

namespace support::http {

namespace {

using HeaderList = CurlHeaderList;

template <class Value>
Status set_option(CURL* easy, CURLoption option, Value value) {
  const CURLcode code = curl_easy_setopt(easy, option, value);
  if (code != CURLE_OK)
    return fail("The HTTP client could not prepare the request: " + describe_curl_error(code, nullptr));
  return ok();
}

Status append_line(HeaderList& list, const std::string& line) {
  curl_slist* head = curl_slist_append(list.get(), line.c_str());
  if (head == nullptr) return fail("The HTTP client could not prepare the request (out of memory).");
  (void)list.release();  // `head` is the same list, or its first node when it was empty
  list.reset(head);
  return ok();
}

bool caller_gave(const Request& request, std::string_view name) {
  for (const Header& header : request.headers)
    if (same_header_name(header.name, name)) return true;
  return false;
}

Result<HeaderList> header_list(const Request& request, const ClientSettings& settings) {
  HeaderList list;
  for (const Header& header : request.headers) {
    // libcurl reads "Name:" (or a blank value) as "do not send Name", and
    // "Name;" as a field with an empty value.
    const bool blank = header.value.find_first_not_of(" \t") == std::string::npos;
    TRY(append_line(list, blank ? header.name + ";" : header.name + ": " + header.value));
  }
  // Headers libcurl would add by itself (Expect: 100-continue on large bodies,
  // a form Content-Type on bodies, Proxy-Connection through a proxy) are
  // switched off unless the caller asked for them.
  for (const std::string name : {"Expect", "Content-Type", "Proxy-Connection"})
    if (!caller_gave(request, name)) TRY(append_line(list, name + ":"));
  if (!settings.default_accept && !caller_gave(request, "Accept")) TRY(append_line(list, "Accept:"));
  return list;
}

Status set_method_and_body(CURL* easy, const Request& request) {
  if (request.method == "HEAD") return set_option(easy, CURLOPT_NOBODY, 1L);
  // POST, PUT and PATCH always announce their body, if only Content-Length: 0.
  const bool has_body =
      !request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
  if (has_body) {
    TRY(set_option(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size())));
    TRY(set_option(easy, CURLOPT_POSTFIELDS, request.body.data()));
    if (request.method == "POST") return ok();
  } else if (request.method == "GET") {
    return set_option(easy, CURLOPT_HTTPGET, 1L);
  }
  // Keeps libcurl's body handling and replaces only the method token.
  return set_option(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

// no_proxy's hosts (libcurl reads the lower-case name first) and ours.
std::string direct_host_list(const std::vector<std::string>& direct_hosts) {
  const char* variable = std::getenv("no_proxy");
  if (variable == nullptr || *variable == '\0') variable = std::getenv("NO_PROXY");
  std::string list = variable != nullptr ? variable : "";
  if (list == "*") return list;
  for (const std::string& host : direct_hosts) {
    if (!list.empty()) list += ',';
    list += host;
  }
  return list;
}

Status set_transport(CURL* easy, const ClientSettings& settings) {
  TRY(set_option(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
  TRY(set_option(easy, CURLOPT_FOLLOWLOCATION, 0L));
  TRY(set_option(easy, CURLOPT_NOSIGNAL, 1L));
  TRY(set_option(easy, CURLOPT_PATH_AS_IS, 1L));
  TRY(set_option(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L));
  TRY(set_option(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  if (settings.proxy == ProxyMode::none) {
    // An empty proxy also overrides the proxy environment variables.
    TRY(set_option(easy, CURLOPT_PROXY, ""));
  } else if (!settings.direct_hosts.empty()) {
    // The option replaces the variable, so the variable's hosts go into it too.
    TRY(set_option(easy, CURLOPT_NOPROXY, direct_host_list(settings.direct_hosts).c_str()));
  }
  if (settings.total_time_limit) {
    const auto milliseconds = settings.total_time_limit->count();
    TRY(set_option(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(milliseconds < LONG_MAX ? milliseconds : LONG_MAX)));
  }
  TRY(set_option(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  TRY(set_option(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  if (settings.trusted_certificates) {
    TRY(set_option(easy, CURLOPT_CAINFO, settings.trusted_certificates->c_str()));
    // The built-in certificate folder would otherwise still be trusted too.
    TRY(set_option(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr)));
  }
  return ok();
}

// Refuses an announced Content-Length past the receiver's limit while the
// head is read, before any of the body. A HEAD answer announces a body it
// does not carry, and libcurl reads 0 as no limit (the body callback refuses
// the first byte then).
Status set_announced_length_limit(CURL* easy, const Request& request, const BodyReceiver& receiver) {
  if (!receiver.max_bytes || *receiver.max_bytes == 0 || request.method == "HEAD") return ok();
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<curl_off_t>::max());
  return set_option(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min(*receiver.max_bytes, largest)));
}

std::string too_large_text(const BodyReceiver& receiver) {
  if (!receiver.too_large_text.empty()) return receiver.too_large_text;
  return "The response body is larger than " + std::to_string(receiver.max_bytes.value_or(0)) + " bytes.";
}

std::string callback_failure_text() {
  try {
    throw;
  } catch (const std::exception& error) {
    return std::string("Receiving the response failed: ") + error.what();
  } catch (...) {
    return "Receiving the response failed.";
  }
}

// Requests that change nothing at the server, and may be sent again.
bool safe_to_send_again(std::string_view method) { return method == "GET" || method == "HEAD"; }

// A request sent at most once would be lost on a kept connection that its
// server closes for idleness just as the request goes out: such a request
// reuses only a connection idle for less than sent_once_reuse_limit. libcurl
// counts the idle time in whole seconds and refuses a connection whose count
// passes the option, so an option of 0 reuses one idle for less than a second.
Status set_fresh_connection_after_idle(CURL* easy) {
  static_assert(sent_once_reuse_limit >= std::chrono::seconds(1), "libcurl counts idle time in whole seconds");
  return set_option(easy, CURLOPT_MAXAGE_CONN, static_cast<long>(sent_once_reuse_limit.count() - 1));
}

std::optional<std::uint64_t> announced_length(CURL* easy) {
  curl_off_t length = -1;
  if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
    return std::nullopt;
  return static_cast<std::uint64_t>(length);
}

}  // namespace

std::string connection_dropped_text(std::string_view method) {
  return "The connection dropped before the server answered; a " + std::string(method) +
         " request is never sent twice.";
}

// Returning fewer bytes than given makes libcurl abort the transfer; the
// callbacks must not let an exception cross libcurl's C frames.
std::size_t CurlExchange::receive_header_line(char* data, std::size_t size, std::size_t count, void* self) {
  auto& exchange = *static_cast<CurlExchange*>(self);
  const std::size_t bytes = size * count;
  try {
    exchange.head_.add_line(std::string_view(data, bytes));
    return bytes;
  } catch (...) {
    exchange.failure_ = callback_failure_text();
    return 0;
  }
}

std::size_t CurlExchange::receive_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto& exchange = *static_cast<CurlExchange*>(self);
  const std::size_t bytes = size * count;
  try {
    const BodyReceiver& receiver = *exchange.receiver_;
    if (receiver.max_bytes && bytes > *receiver.max_bytes - exchange.body_bytes_) {
      exchange.failure_ = too_large_text(receiver);
      return 0;
    }
    // The whole body in one allocation when its length is announced (a body
    // that turns out longer still grows). An announced length too large to
    // hold fails the exchange here, as the body itself would later.
    if (exchange.body_bytes_ == 0 && !receiver.sink) {
      if (auto length = announced_length(exchange.easy_)) exchange.body_.reserve(*length);
    }
    exchange.body_bytes_ += bytes;
    if (receiver.sink) {
      if (auto taken = receiver.sink(std::string_view(data, bytes)); !taken) {
        exchange.failure_ = std::move(taken).error();
        return 0;
      }
    } else {
      exchange.body_.append(data, bytes);
    }
    if (exchange.progress_->on_chunk) exchange.progress_->on_chunk(bytes, announced_length(exchange.easy_));
    return bytes;
  } catch (...) {
    exchange.failure_ = callback_failure_text();
    return 0;
  }
}

// libcurl calls it each time it is about to send the request, once its
// connection is ready: once, and again only when it would send it anew after
// a kept connection dropped without an answer (libcurl has no switch for
// that). It is the last moment to hold the request back, whoever gave it up
// and whenever: an exchange given up before it has started going out is
// never sent. A second send of a request that goes at most once is refused
// too. Refusing aborts the transfer, and the connection closes unused.
int CurlExchange::before_sending(void* self, char*, char*, int, int) {
  auto& exchange = *static_cast<CurlExchange*>(self);
  if (exchange.times_sent_ == 0 && exchange.given_up_ != nullptr && exchange.given_up_->load(std::memory_order_acquire))
    return CURL_PREREQFUNC_ABORT;
  ++exchange.times_sent_;
  return exchange.times_sent_ > 1 && !safe_to_send_again(exchange.method_) ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

Status CurlExchange::prepare(CURL* easy, const ClientSettings& settings, const Request& request) {
  TRY(check_request(request));
  TRY_ASSIGN(headers_, header_list(request, settings));
  easy_ = easy;
  method_ = request.method;
  TRY(set_option(easy, CURLOPT_PREREQFUNCTION, &CurlExchange::before_sending));
  TRY(set_option(easy, CURLOPT_PREREQDATA, static_cast<void*>(this)));
  if (!safe_to_send_again(request.method)) TRY(set_fresh_connection_after_idle(easy));
  TRY(set_transport(easy, settings));
  TRY(set_option(easy, CURLOPT_URL, request.url.c_str()));
  TRY(set_method_and_body(easy, request));
  TRY(set_option(easy, CURLOPT_HTTPHEADER, headers_.get()));
  TRY(set_option(easy, CURLOPT_HEADERFUNCTION, &CurlExchange::receive_header_line));
  TRY(set_option(easy, CURLOPT_HEADERDATA, static_cast<void*>(this)));
  TRY(set_option(easy, CURLOPT_WRITEFUNCTION, &CurlExchange::receive_body));
  TRY(set_option(easy, CURLOPT_WRITEDATA, static_cast<void*>(this)));
  TRY(set_option(easy, CURLOPT_ERRORBUFFER, error_detail_.data()));
  return set_announced_length_limit(easy, request, *receiver_);
}

Result<Response> CurlExchange::outcome(CURLcode code) {
  if (failure_) return fail(*failure_);
  if (times_sent_ > 1 && !safe_to_send_again(method_)) return fail(connection_dropped_text(method_));
  if (code == CURLE_FILESIZE_EXCEEDED) return fail(too_large_text(*receiver_));
  if (code != CURLE_OK) return fail(describe_curl_error(code, error_detail_.data()));

  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  return Response{.status = static_cast<int>(status), .headers = head_.take_headers(), .body = std::move(body_)};
}

Result<Response> run_exchange(CURL* easy, const ClientSettings& settings, const Request& request,
                              const BodyReceiver& receiver, const Progress& progress) {
  CurlExchange exchange(receiver, progress);
  TRY(exchange.prepare(easy, settings, request));
  return exchange.outcome(curl_easy_perform(easy));
}

}  // namespace support::http
