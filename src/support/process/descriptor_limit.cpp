/*
 * Raises the soft descriptor limit to the hard one and records the soft limit it replaced, which
 * descriptor_limit_at_start hands out only after a successful raise.
 */
#include "support/process/descriptor_limit.hpp"

#include <atomic>
#include <cerrno>

#include "support/os_error.hpp"

namespace support::process {

namespace {

// Written once, by the raise at start-up, before any thread reads it.
std::atomic<bool> limit_raised{false};
std::atomic<rlim_t> soft_limit_at_start{0};

}  // namespace

Status raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return fail(os_error_text(errno));
  // Equal limits, or a second call, change nothing and record nothing, so children then keep the
  // limit in force.
  if (limit.rlim_cur == limit.rlim_max || limit_raised.load()) return ok();
  const rlim_t started_with = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return fail(os_error_text(errno));
  soft_limit_at_start.store(started_with);
  limit_raised.store(true);
  return ok();
}

std::optional<rlim_t> descriptor_limit_at_start() {
  if (!limit_raised.load()) return std::nullopt;
  return soft_limit_at_start.load();
}

}  // namespace support::process
