#pragma once

// The clock the cloud session's expiry is read on. On Linux it is
// CLOCK_BOOTTIME: it keeps counting while the machine sleeps, so a credential
// ages across a suspend as the cloud service sees it age.
//
// The session reads the clock through shared state: the application may
// hold a MonotonicClock (tests hold a manual one, to reach an expiry without
// waiting for it); without one the real clock is read. The real clock keeps
// nothing, so any thread may read it at any time.

#include <chrono>

#include "framework/app.hpp"

namespace cloud {

// Time since the machine started, suspended time included.
struct BootClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<BootClock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept;
};

using Instant = BootClock::time_point;

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual Instant now() const = 0;
};

// The application's clock when it holds one, else the real clock.
const MonotonicClock& session_clock(const framework::App& app);

}  // namespace cloud
