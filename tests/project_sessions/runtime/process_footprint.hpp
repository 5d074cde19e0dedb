#pragma once

// What this test program holds of the system at one moment: its threads
// beyond those the application's blocking pool keeps for reuse (it starts
// one whenever a job would wait and keeps it, so its size follows the
// busiest moment so far, not what was left behind), its open descriptors by
// kind, and its resident memory. Compared before and after a test's work, it
// shows threads, pipes, sockets and process handles left behind.

#include <chrono>
#include <cstddef>
#include <map>
#include <ostream>
#include <string>

#include "framework/app.hpp"

namespace project_sessions_test {

struct Footprint {
  long threads = 0;  // /proc/self/task entries less the blocking pool's threads
  // /proc/self/fd entries by kind: "pipe", "socket", "anon_inode:[pidfd]", …,
  // "file" for the rest.
  std::map<std::string, std::size_t> descriptors;
  std::size_t resident_bytes = 0;

  bool operator==(const Footprint& other) const { return threads == other.threads && descriptors == other.descriptors; }
};

Footprint footprint_of(const framework::App& app);

// The footprint once it has stopped changing (the same over several readings
// in a row; at most `patience`): what the last work left, not what is still
// ending.
Footprint settled_footprint(const framework::App& app, std::chrono::milliseconds patience = std::chrono::seconds(10));

// The number of descriptors of that kind.
std::size_t descriptors_of(const Footprint& footprint, const std::string& kind);
// The footprint with the sockets left out.
Footprint without_sockets(Footprint footprint);

// Whether `now` holds what `before` held: the same threads and descriptors,
// except that sockets may number up to `kept_sockets` more (connections an
// HTTP client keeps for reuse; it drops them as it reuses its transfers).
bool is_back_to(const Footprint& now, const Footprint& before, std::size_t kept_sockets = 0);

// Polls until is_back_to holds (threads and descriptors end a little after
// what they served: a runtime's readers at its end of stream), for at most
// `patience`; the last footprint seen.
Footprint footprint_back_to(const framework::App& app, const Footprint& before, std::size_t kept_sockets = 0,
                            std::chrono::milliseconds patience = std::chrono::seconds(10));

std::ostream& operator<<(std::ostream& out, const Footprint& footprint);

}  // namespace project_sessions_test
