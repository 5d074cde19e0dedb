/*
 * Tracks which exchanges hold a place under the per-host and total caps, all under one mutex.
 * enter admits an exchange at once or queues it under a rising number, leave frees a place and
 * admits the earliest waiter that only the total was holding back, and withdraw takes a waiter out
 * of its queue. A host's entry is erased as soon as it has neither admitted nor waiting exchanges.
 */
#include "support/http/connection_admission.hpp"

#include <utility>

namespace support::http {

ConnectionAdmission::ConnectionAdmission(std::optional<std::size_t> per_host, std::optional<std::size_t> total)
    : per_host_(per_host), total_(total) {}

Result<ExchangeId> ConnectionAdmission::enter(const std::string& host,
                                              const std::function<Result<ExchangeId>(Ticket)>& hand_over) {
  const std::scoped_lock lock(mutex_);
  Host& entry = hosts_[host];
  // Any earlier waiter to this host blocks admission even below the caps, so a host's exchanges
  // keep their arrival order.
  const bool admitted = entry.waiting.empty() && host_below_cap(entry) && total_below_cap();
  const std::uint64_t number = ++numbered_;
  // Every call takes a number, even when the hand-over then fails; numbers only need to rise, not
  // to be contiguous.
  auto handed = hand_over({.admitted = admitted, .number = number});
  if (!handed) {
    // hosts_[host] may just have created the entry; it is erased again when nothing was counted in
    // it.
    forget_if_idle(host);
    return handed;
  }
  if (admitted) {
    ++entry.admitted;
    ++admitted_;
  } else {
    // Queued only after the hand-over succeeded, since the waiting entry stores the ExchangeId it
    // returned.
    entry.waiting.emplace(number, *handed);
    note_if_ready(host, entry);
  }
  return handed;
}

bool ConnectionAdmission::withdraw(const std::string& host, std::uint64_t number) {
  const std::scoped_lock lock(mutex_);
  const auto found = hosts_.find(host);
  if (found == hosts_.end()) return false;
  Host& entry = found->second;
  const auto waiting = entry.waiting.find(number);
  if (waiting == entry.waiting.end()) return false;
  // Only the first waiting exchange names its host in `ready_`.
  if (waiting == entry.waiting.begin()) ready_.erase(number);
  entry.waiting.erase(waiting);
  // The next waiter, if any, is now first and takes the removed one's key in ready_.
  note_if_ready(host, entry);
  forget_if_idle(host);
  return true;
}

void ConnectionAdmission::without_admitting(const std::function<void()>& step) {
  const std::scoped_lock lock(mutex_);
  step();
}

std::optional<ExchangeId> ConnectionAdmission::leave(const std::string& host) {
  const std::scoped_lock lock(mutex_);
  const auto found = hosts_.find(host);
  // A host with nothing admitted frees no place, so an extra leave changes no count.
  if (found == hosts_.end() || found->second.admitted == 0) return std::nullopt;
  --found->second.admitted;
  --admitted_;
  note_if_ready(host, found->second);
  forget_if_idle(host);
  // One place is free, to one host and in the total: at most one exchange
  // takes it. While the total has room, `ready_` holds at most this host.
  if (!total_below_cap() || ready_.empty()) return std::nullopt;
  // ready_ is ordered by waiter number: with host A's first waiter #5 and host B's #3, B's
  // exchange #3 is admitted.
  const auto first = ready_.begin();
  const std::string name = first->second;
  ready_.erase(first);
  // Every host named in ready_ has a waiter, so its entry still exists.
  Host& next = hosts_.at(name);
  const auto front = next.waiting.begin();
  const ExchangeId admitted = front->second;
  next.waiting.erase(front);
  ++next.admitted;
  ++admitted_;
  note_if_ready(name, next);
  return admitted;
}

void ConnectionAdmission::note_if_ready(const std::string& name, const Host& host) {
  // emplace leaves an existing key alone, so noting the same first waiter twice adds nothing.
  if (!host.waiting.empty() && host_below_cap(host)) ready_.emplace(host.waiting.begin()->first, name);
}

void ConnectionAdmission::forget_if_idle(const std::string& name) {
  const auto found = hosts_.find(name);
  if (found != hosts_.end() && found->second.admitted == 0 && found->second.waiting.empty()) hosts_.erase(found);
}

}  // namespace support::http
