#include "support/http/async_client.hpp"

#include <curl/curl.h>

#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "support/http/curl_easy_pool.hpp"
#include "support/http/curl_exchange.hpp"
#include "support/http/curl_library.hpp"
#include "support/http/curl_shared_caches.hpp"

namespace support::http {

namespace {

// How long the I/O thread sleeps when nothing at all happens; libcurl
// shortens it whenever a transfer of its has a timer running.
constexpr int idle_poll_ms = 60'000;

struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMulti = std::unique_ptr<CURLM, MultiCleanup>;

Result<CurlMulti> new_multi(std::size_t kept_connections) {
  CurlMulti multi(curl_multi_init());
  if (!multi) return fail("The HTTP client could not start its transfers (out of memory).");
  const CURLMcode code = curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, static_cast<long>(kept_connections));
  if (code != CURLM_OK)
    return fail("The HTTP client could not start its transfers: " + std::string(curl_multi_strerror(code)));
  return multi;
}

// One exchange handed over: what libcurl reads (the request) and fills in
// (the exchange) stay at this address until the transfer has ended.
struct Transfer {
  Request request;
  std::string group;
  std::uint64_t order = 0;  // 1 for the first handed over, and so on
  AsyncClient::Completion done;
  BodyReceiver receiver{};
  Progress progress{};
  CurlExchange exchange{receiver, progress};
  std::optional<CurlEasyPool::Lease> easy;
};

void complete(std::unique_ptr<Transfer> transfer, Result<Response> outcome) {
  // The handle goes back to the pool before the caller's code runs.
  transfer->easy.reset();
  try {
    transfer->done(std::move(outcome));
  } catch (...) {
    // A completion that throws loses only its own answer.
  }
}

}  // namespace

// The I/O thread and what the other threads hand it. Only the I/O thread
// touches the multi handle's transfers; other threads reach it through the
// inbox, under `mutex_`, and wake it with curl_multi_wakeup, also under
// `mutex_`, since the I/O thread replaces the multi handle (under the same
// mutex) when it closes the kept connections.
class AsyncClient::Loop {
 public:
  Loop(ClientSettings settings, std::unique_ptr<CurlSharedCaches> caches, CurlMulti multi)
      : settings_(std::move(settings)),
        caches_(std::move(caches)),
        easy_handles_(caches_->handle(), settings_.max_idle_connections),
        multi_(std::move(multi)) {}

  ~Loop() { stop(); }

  Status start_thread() {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::exception& error) {
      return fail(std::string("The HTTP client could not start its thread: ") + error.what());
    }
    return ok();
  }

  Status hand_over(std::unique_ptr<Transfer> transfer) {
    const std::scoped_lock lock(mutex_);
    if (stopping_) return fail(std::string(client_shut_down_text));
    const bool was_empty = inbox_empty();
    transfer->order = ++handed_over_;
    arriving_.push_back(std::move(transfer));
    if (was_empty) wake();
    return ok();
  }

  void cancel(std::string group) {
    const std::scoped_lock lock(mutex_);
    if (stopping_) return;
    const bool was_empty = inbox_empty();
    cancelled_.push_back({std::move(group), handed_over_});
    if (was_empty) wake();
  }

  void close_idle() {
    const std::scoped_lock lock(mutex_);
    if (stopping_) return;
    const bool was_empty = inbox_empty();
    close_idle_ = true;
    close_after_ = handed_over_;
    if (was_empty) wake();
  }

  void stop() {
    {
      const std::scoped_lock lock(mutex_);
      if (!stopping_) {
        stopping_ = true;
        wake();
      }
    }
    const std::scoped_lock joining(join_mutex_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  // A group's exchanges handed over up to a point: those numbered up to
  // `last`, which were handed over before the cancel.
  struct Cancel {
    std::string group;
    std::uint64_t last = 0;
  };

  struct Inbox {
    std::vector<std::unique_ptr<Transfer>> arriving;
    std::vector<Cancel> cancelled;
    bool close_idle = false;
    std::uint64_t close_after = 0;  // the exchanges handed over before the close
    bool stopping = false;
  };

  // Under `mutex_`. The multi handle keeps a wake-up until its next poll, so
  // one given while the I/O thread is busy is not lost; and one is given
  // whenever the inbox stops being empty, so the thread never sleeps on a
  // full inbox.
  void wake() { (void)curl_multi_wakeup(multi_.get()); }
  bool inbox_empty() const { return arriving_.empty() && cancelled_.empty() && !close_idle_ && !stopping_; }

  Inbox take_inbox() {
    const std::scoped_lock lock(mutex_);
    Inbox inbox;
    inbox.arriving.swap(arriving_);
    inbox.cancelled.swap(cancelled_);
    inbox.close_idle = std::exchange(close_idle_, false);
    inbox.close_after = close_after_;
    inbox.stopping = stopping_;
    return inbox;
  }

  void run() {
    for (;;) {
      Inbox inbox = take_inbox();
      if (inbox.close_idle) renew_cache_ = true;
      // Exchanges handed over before the close count as under way.
      const bool earlier_arriving =
          inbox.close_idle && !inbox.arriving.empty() && inbox.arriving.front()->order <= inbox.close_after;
      if (renew_cache_ && running_.empty() && !earlier_arriving) renew_multi();
      for (auto& transfer : inbox.arriving) begin(std::move(transfer));
      for (const Cancel& cancel : inbox.cancelled) end_group(&cancel);
      if (inbox.stopping) {
        end_group(nullptr);
        // Closes every kept connection before the thread ends.
        const std::scoped_lock lock(mutex_);
        multi_.reset();
        return;
      }

      int still_running = 0;
      (void)curl_multi_perform(multi_.get(), &still_running);
      collect_finished();
      if (renew_cache_ && running_.empty()) renew_multi();
      (void)curl_multi_poll(multi_.get(), nullptr, 0, idle_poll_ms, nullptr);
    }
  }

  void begin(std::unique_ptr<Transfer> transfer) {
    auto easy = easy_handles_.acquire();
    if (!easy) return complete(std::move(transfer), fail(std::move(easy).error()));
    transfer->easy.emplace(std::move(*easy));
    CURL* handle = transfer->easy->get();
    if (auto prepared = transfer->exchange.prepare(handle, settings_, transfer->request); !prepared)
      return complete(std::move(transfer), fail(std::move(prepared).error()));
    const CURLMcode added = curl_multi_add_handle(multi_.get(), handle);
    if (added != CURLM_OK)
      return complete(std::move(transfer),
                      fail("The HTTP client could not start a transfer: " + std::string(curl_multi_strerror(added))));
    running_.emplace(handle, std::move(transfer));
  }

  void collect_finished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      // The message is gone once its handle leaves the multi handle.
      CURL* handle = message->easy_handle;
      const CURLcode code = message->data.result;
      auto found = running_.find(handle);
      if (found == running_.end()) continue;
      std::unique_ptr<Transfer> transfer = std::move(found->second);
      running_.erase(found);
      (void)curl_multi_remove_handle(multi_.get(), handle);
      auto outcome = transfer->exchange.outcome(code);
      complete(std::move(transfer), std::move(outcome));
    }
  }

  // The running exchanges the cancel is about, or all of them (null).
  // Taking a transfer out of the multi handle before its end closes its
  // connection.
  void end_group(const Cancel* cancel) {
    for (auto it = running_.begin(); it != running_.end();) {
      if (cancel != nullptr && (it->second->group != cancel->group || it->second->order > cancel->last)) {
        ++it;
        continue;
      }
      std::unique_ptr<Transfer> transfer = std::move(it->second);
      (void)curl_multi_remove_handle(multi_.get(), it->first);
      it = running_.erase(it);
      complete(std::move(transfer), fail(std::string(cancelled_exchange_text)));
    }
  }

  // libcurl closes a multi handle's kept connections only with the handle:
  // with nothing under way, a fresh one takes its place.
  void renew_multi() {
    auto fresh = new_multi(settings_.max_idle_connections);
    if (!fresh) return;  // kept as it is; the next request to close tries again
    renew_cache_ = false;
    const std::scoped_lock lock(mutex_);
    multi_ = std::move(*fresh);
    // A wake-up given to the handle just closed is gone with it.
    if (!inbox_empty()) wake();
  }

  const ClientSettings settings_;
  // Declared before the pool and the multi handle, which use the share.
  const std::unique_ptr<CurlSharedCaches> caches_;
  CurlEasyPool easy_handles_;

  std::mutex mutex_;
  CurlMulti multi_;  // replaced by the I/O thread only, under `mutex_`
  std::vector<std::unique_ptr<Transfer>> arriving_;
  std::vector<Cancel> cancelled_;
  bool close_idle_ = false;
  std::uint64_t close_after_ = 0;
  bool stopping_ = false;
  std::uint64_t handed_over_ = 0;

  // The I/O thread's own.
  std::map<CURL*, std::unique_ptr<Transfer>> running_;
  bool renew_cache_ = false;

  std::mutex join_mutex_;
  std::thread thread_;
};

Result<std::shared_ptr<AsyncClient>> AsyncClient::create(ClientSettings settings) {
  if (settings.total_time_limit && settings.total_time_limit->count() <= 0)
    return fail("The HTTP time limit must be longer than zero.");
  TRY(ensure_curl_initialized());
  TRY_ASSIGN(auto caches, CurlSharedCaches::create());
  TRY_ASSIGN(auto multi, new_multi(settings.max_idle_connections));
  auto loop = std::make_unique<Loop>(std::move(settings), std::move(caches), std::move(multi));
  TRY(loop->start_thread());
  return std::shared_ptr<AsyncClient>(new AsyncClient(std::move(loop)));
}

AsyncClient::AsyncClient(std::unique_ptr<Loop> loop) : loop_(std::move(loop)) {}

AsyncClient::~AsyncClient() = default;

Status AsyncClient::send(Request request, std::string group, Completion done) const {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->group = std::move(group);
  transfer->done = std::move(done);
  return loop_->hand_over(std::move(transfer));
}

void AsyncClient::cancel(std::string group) const { loop_->cancel(std::move(group)); }

void AsyncClient::close_idle_connections() const { loop_->close_idle(); }

void AsyncClient::shut_down() const { loop_->stop(); }

}  // namespace support::http
