#pragma once

// One request/response exchange on one libcurl easy handle: the options it
// sets and what its callbacks gather while libcurl moves the bytes. The
// blocking Client runs it to its end with curl_easy_perform (run_exchange);
// AsyncClient adds the prepared handle to its multi handle and reads the
// outcome once the multi handle reports the transfer done. Either way the
// request goes out the same, option for option.
//
// The last step before the request goes out, on every connection libcurl
// sends it on, is before_sending: it refuses a second send of a request
// other than GET or HEAD, and any send of an exchange its caller has given
// up (see the constructor). The connection it was to go out on is closed
// unused then.

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "support/http/client.hpp"
#include "support/http/message.hpp"
#include "support/http/response_head_reader.hpp"
#include "support/result.hpp"

namespace support::http {

struct CurlHeaderListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHeaderList = std::unique_ptr<curl_slist, CurlHeaderListFree>;

class CurlExchange {
 public:
  // `receiver` and `progress` are read while the transfer runs: they, and
  // this object, stay where they are until the outcome has been read. So
  // does `given_up` when given: once another thread sets it, the request is
  // not sent if it has not started going out yet; the transfer ends then.
  CurlExchange(const BodyReceiver& receiver, const Progress& progress, const std::atomic<bool>* given_up = nullptr)
      : receiver_(&receiver), progress_(&progress), given_up_(given_up) {}
  CurlExchange(const CurlExchange&) = delete;
  CurlExchange& operator=(const CurlExchange&) = delete;

  // Checks the request and sets every option the exchange relies on, on an
  // easy handle with default options (apart from its share). libcurl reads
  // the request where it is, its body included (never copied): it must stay
  // there, unchanged, until the transfer has ended.
  Status prepare(CURL* easy, const ClientSettings& settings, const Request& request);

  // What the exchange came to once libcurl has ended the transfer with
  // `code`: the response, its body moved out, or the error text.
  Result<Response> outcome(CURLcode code);

  // Whether the request has started going out, on any connection; on the
  // thread that runs the transfer.
  bool started_sending() const { return times_sent_ > 0; }

 private:
  static std::size_t receive_header_line(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t receive_body(char* data, std::size_t size, std::size_t count, void* self);
  static int before_sending(void* self, char* server_ip, char* local_ip, int server_port, int local_port);

  CURL* easy_ = nullptr;
  const BodyReceiver* receiver_;
  const Progress* progress_;
  const std::atomic<bool>* given_up_;
  CurlHeaderList headers_;
  ResponseHeadReader head_;
  std::uint64_t body_bytes_ = 0;  // taken so far, in `body_` or by the sink
  std::string body_;
  std::optional<std::string> failure_;  // set when a callback could not go on
  std::string method_;                  // for the text of a request not sent again
  int times_sent_ = 0;                  // the sends libcurl began, the first and any again
  std::array<char, CURL_ERROR_SIZE> error_detail_{};
};

// BLOCKING. The exchange run to its end on `easy` (default options apart
// from its share).
Result<Response> run_exchange(CURL* easy, const ClientSettings& settings, const Request& request,
                              const BodyReceiver& receiver, const Progress& progress);

}  // namespace support::http
