#pragma once

// Which of a client's exchanges may hold a connection now: at most
// `per_host` exchanges under way to one host (name and port) and `total` to
// all hosts together, for the whole client, whichever I/O threads its
// exchanges went to. An exchange past either waits here, holding no socket,
// and is admitted when a place comes free: a host's exchanges in the order
// they came, and, at the total, the one that came first among the hosts
// below their cap. So an exchange to a host that answers never waits behind
// those to a host that does not, unless the total is taken.
//
// AsyncClient admits an exchange before libcurl sees it, so that libcurl
// never queues one: libcurl keeps one queue for a whole multi handle and,
// when a connection frees, starts only its head, which may be an exchange to
// a host still at its cap while exchanges to other hosts wait behind it.
//
//   auto sent = admission.enter("127.0.0.1:8080", [&](Ticket ticket) { return hand_over(ticket); });
//   ...  // once an admitted exchange has ended:
//   if (auto next = admission.leave("127.0.0.1:8080")) start(*next);
//
// Any thread; one mutex of its own, never held while calling out, except
// for enter's hand-over and without_admitting's step.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "support/http/async_client.hpp"
#include "support/result.hpp"

namespace support::http {

class ConnectionAdmission {
 public:
  // No cap: no limit on that count.
  ConnectionAdmission(std::optional<std::size_t> per_host, std::optional<std::size_t> total);

  // An exchange's place in the admission: admitted now, or waiting with its
  // number (for withdraw).
  struct Ticket {
    bool admitted = false;
    std::uint64_t number = 0;
  };

  // Admits an exchange to `host` when the host and the total are below
  // their caps and no exchange to the host waits before it; otherwise it
  // waits after every exchange that came before. `hand_over` gives the
  // exchange to its I/O thread with its ticket, under the admission's lock,
  // so that no leave() admits it before its thread has it. When `hand_over`
  // fails, the exchange neither waits nor holds a place.
  Result<ExchangeId> enter(const std::string& host, const std::function<Result<ExchangeId>(Ticket)>& hand_over);

  // A waiting exchange given up: out of the queue, true. False when it has
  // been admitted meanwhile (a leave() named it): it holds a place then,
  // which its leave() gives back.
  bool withdraw(const std::string& host, std::uint64_t number);

  // Runs `step` while no place changes hands (under the admission's lock):
  // a group's end marks its exchanges on every thread before any of them
  // frees a place for one not yet marked.
  void without_admitting(const std::function<void()>& step);

  // An admitted exchange has ended: its place is free. Returns the waiting
  // exchange admitted in its place, if any.
  std::optional<ExchangeId> leave(const std::string& host);

 private:
  struct Host {
    std::size_t admitted = 0;
    std::map<std::uint64_t, ExchangeId> waiting;  // by number, the first to come first
  };

  bool host_below_cap(const Host& host) const { return !per_host_ || host.admitted < *per_host_; }
  bool total_below_cap() const { return !total_ || admitted_ < *total_; }
  // Under the lock: a host below its cap whose first waiting exchange waits
  // only for the total goes into `ready_`.
  void note_if_ready(const std::string& name, const Host& host);
  void forget_if_idle(const std::string& name);

  const std::optional<std::size_t> per_host_;
  const std::optional<std::size_t> total_;
  std::mutex mutex_;
  std::unordered_map<std::string, Host> hosts_;
  std::size_t admitted_ = 0;
  std::uint64_t numbered_ = 0;
  // The hosts below their cap with exchanges waiting, by the number of the
  // first of them: those that wait for the total only, the first to come
  // first.
  std::map<std::uint64_t, std::string> ready_;
};

}  // namespace support::http
