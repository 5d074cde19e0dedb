#include "support/http/curl_easy_pool.hpp"

#include <string>
#include <utility>

namespace support::http {

CurlEasyPool::CurlEasyPool(CURLSH* share, std::size_t max_idle) : share_(share), max_idle_(max_idle) {}

CurlEasyPool::Lease::~Lease() {
  if (easy_) pool_->give_back(std::move(easy_));
}

Result<CurlEasyPool::Lease> CurlEasyPool::acquire() {
  CurlEasy easy;
  {
    const std::scoped_lock lock(mutex_);
    if (!idle_.empty()) {
      easy = std::move(idle_.back());
      idle_.pop_back();
    }
  }
  if (!easy) {
    easy.reset(curl_easy_init());
    if (!easy) return fail("The HTTP client could not start a transfer (out of memory).");
  }
  // Attached again after every reset so that the share's session cache
  // settings are those of a freshly attached handle.
  CURLcode code = curl_easy_setopt(easy.get(), CURLOPT_SHARE, share_);
  // A handle keeps the connection of its latest transfer only: left to
  // libcurl's default it would keep five, each to a server it may never
  // reach again (a runtime whose project has closed), and the idle handles
  // would hold five times the connections the client's limit says.
  if (code == CURLE_OK) code = curl_easy_setopt(easy.get(), CURLOPT_MAXCONNECTS, 1L);
  if (code != CURLE_OK)
    return fail("The HTTP client could not start a transfer: " + std::string(curl_easy_strerror(code)));
  return Lease(*this, std::move(easy));
}

void CurlEasyPool::drop_idle() {
  std::vector<CurlEasy> dropped;
  {
    const std::scoped_lock lock(mutex_);
    dropped.swap(idle_);
  }
  // Closed outside the lock, as in give_back.
  dropped.clear();
}

void CurlEasyPool::give_back(CurlEasy easy) {
  // Forgets the finished transfer's options, which point into its caller's
  // memory; the handle's open connections stay.
  curl_easy_reset(easy.get());
  {
    const std::scoped_lock lock(mutex_);
    if (idle_.size() < max_idle_) {
      idle_.push_back(std::move(easy));
      return;
    }
  }
  // Past the limit the handle and its connections are closed outside the lock.
  easy.reset();
}

}  // namespace support::http
