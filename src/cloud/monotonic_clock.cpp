#include "cloud/monotonic_clock.hpp"

#include <time.h>

#include <memory>

namespace cloud {

namespace {

class RealClock final : public MonotonicClock {
 public:
  Instant now() const override { return BootClock::now(); }
};

}  // namespace

BootClock::time_point BootClock::now() noexcept {
  timespec reading{};
  ::clock_gettime(CLOCK_BOOTTIME, &reading);
  return time_point(std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec));
}

const MonotonicClock& session_clock(const framework::App& app) {
  static const RealClock real;
  // The shared state lives as long as the application, past every request.
  if (const auto held = app.state<MonotonicClock>()) return *held;
  return real;
}

}  // namespace cloud
