#include "support/http/curl_shared_caches.hpp"

#include <cstddef>
#include <string>

namespace support::http {

namespace {

Status share_option(CURLSH* share, CURLSHoption option, auto value) {
  const CURLSHcode code = curl_share_setopt(share, option, value);
  if (code != CURLSHE_OK)
    return fail("The HTTP client could not set up its shared caches: " + std::string(curl_share_strerror(code)));
  return ok();
}

}  // namespace

Result<std::unique_ptr<CurlSharedCaches>> CurlSharedCaches::create() {
  std::unique_ptr<CurlSharedCaches> caches(new CurlSharedCaches());
  caches->handle_ = curl_share_init();
  if (caches->handle_ == nullptr) return fail("The HTTP client could not set up its shared caches (out of memory).");
  CURLSH* share = caches->handle_;
  // The callbacks must be in place before anything is shared.
  TRY(share_option(share, CURLSHOPT_USERDATA, static_cast<void*>(caches.get())));
  TRY(share_option(share, CURLSHOPT_LOCKFUNC, &CurlSharedCaches::lock));
  TRY(share_option(share, CURLSHOPT_UNLOCKFUNC, &CurlSharedCaches::unlock));
  TRY(share_option(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS));
  TRY(share_option(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION));
  return caches;
}

CurlSharedCaches::~CurlSharedCaches() {
  // Every easy handle has been cleaned up by now (the pool is destroyed
  // first), so the share is no longer in use.
  if (handle_ != nullptr) curl_share_cleanup(handle_);
}

std::mutex& CurlSharedCaches::mutex_for(curl_lock_data data) {
  const auto index = static_cast<std::size_t>(data);
  return mutexes_[index < mutexes_.size() ? index : 0];
}

void CurlSharedCaches::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<CurlSharedCaches*>(self)->mutex_for(data).lock();
}

void CurlSharedCaches::unlock(CURL*, curl_lock_data data, void* self) {
  static_cast<CurlSharedCaches*>(self)->mutex_for(data).unlock();
}

}  // namespace support::http
