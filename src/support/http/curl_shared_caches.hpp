#pragma once

// The caches that all transfers of one client share: resolved host names and
// TLS sessions. libcurl locks them through our callbacks, one mutex for each
// kind of data.
//
// Connections are deliberately not shared here: libcurl 7.x documents its
// shared connection cache as unsafe between concurrent threads. Connections
// are kept by the pooled easy handles instead (see curl_easy_pool.hpp).

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>

#include "support/result.hpp"

namespace support::http {

class CurlSharedCaches {
 public:
  static Result<std::unique_ptr<CurlSharedCaches>> create();

  ~CurlSharedCaches();
  CurlSharedCaches(const CurlSharedCaches&) = delete;
  CurlSharedCaches& operator=(const CurlSharedCaches&) = delete;

  CURLSH* handle() const { return handle_; }

 private:
  CurlSharedCaches() = default;

  static void lock(CURL* easy, curl_lock_data data, curl_lock_access access, void* self);
  static void unlock(CURL* easy, curl_lock_data data, void* self);
  std::mutex& mutex_for(curl_lock_data data);

  CURLSH* handle_ = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
};

}  // namespace support::http
