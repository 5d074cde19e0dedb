#pragma once

// Idle libcurl easy handles of one client. Each easy handle keeps the
// connections it opened, so handing the most recently used handle to the
// next transfer lets that transfer reuse its connection. A handle is used by
// one thread at a time; the pool's mutex passes it between threads.

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace support::http {

struct CurlEasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

class CurlEasyPool {
 public:
  // Handles are attached to `share`, which must outlive the pool.
  CurlEasyPool(CURLSH* share, std::size_t max_idle);

  // A handle lent to one transfer; it goes back to the pool when dropped.
  class Lease {
   public:
    Lease(CurlEasyPool& pool, CurlEasy easy) : pool_(&pool), easy_(std::move(easy)) {}
    ~Lease();
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    CURL* get() const { return easy_.get(); }

   private:
    CurlEasyPool* pool_;
    CurlEasy easy_;
  };

  // A handle with every option at its default except the shared caches;
  // a returned handle is reset when it comes back.
  Result<Lease> acquire();

  // Cleans up every idle handle, closing its connections; handles lent out
  // come back as usual.
  void drop_idle();

 private:
  void give_back(CurlEasy easy);

  CURLSH* share_;
  std::size_t max_idle_;
  std::mutex mutex_;
  std::vector<CurlEasy> idle_;  // most recently used last
};

}  // namespace support::http
