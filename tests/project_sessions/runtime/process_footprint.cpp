/*
 * Reads this process's own state from /proc: threads less the application's blocking pool, open
 * descriptors counted by kind, and resident memory. footprint_of takes one reading.
 * settled_footprint repeats readings every 50 ms until five in a row are equal or its patience
 * runs out. footprint_back_to polls every 20 ms until is_back_to matches a baseline, allowing some
 * extra sockets. Equality ignores resident memory, which is only printed.
 */
#include "process_footprint.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace project_sessions_test {

namespace fs = std::filesystem;

namespace {

long entries_in(const fs::path& folder) {
  long count = 0;
  std::error_code error;
  // Uses the error_code overloads: a failed open or step ends the count with what was counted so
  // far, without throwing.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) ++count;
  return count;
}

// "pipe:[123]" → "pipe", "socket:[9]" → "socket"; anonymous inodes keep
// their name, as a pidfd and an eventfd differ; paths count as "file".
std::string kind_of(const fs::path& link) {
  std::error_code error;
  const std::string target = fs::read_symlink(link, error).string();
  // A descriptor closed between the listing and this read has no link to read; it is reported as
  // "gone" and left uncounted.
  if (error) return "gone";
  if (target.starts_with("pipe:")) return "pipe";
  if (target.starts_with("socket:")) return "socket";
  // The whole target is kept, such as "anon_inode:[pidfd]", so process handles and event
  // descriptors count apart.
  if (target.starts_with("anon_inode:")) return target;
  return "file";
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0;
  std::size_t resident = 0;
  // The first two fields of statm are total and resident pages. For example, 300 resident pages
  // times a 4096-byte page gives 1228800 bytes. If the file cannot be read, both stay 0.
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

Footprint footprint_of(const framework::App& app) {
  Footprint footprint;
  // Subtracted because the pool keeps its threads for reuse; its size follows its busiest moment,
  // not what a test left behind.
  footprint.threads = entries_in("/proc/self/task") - static_cast<long>(app.runtime().blocking().thread_count());
  // Listed first and read after: the listing's own descriptor is gone by then.
  std::vector<fs::path> links;
  std::error_code error;
  for (fs::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end; entry.increment(error))
    links.push_back(entry->path());
  for (const fs::path& link : links) {
    const std::string kind = kind_of(link);
    if (kind != "gone") ++footprint.descriptors[kind];
  }
  footprint.resident_bytes = resident_bytes();
  return footprint;
}

Footprint settled_footprint(const framework::App& app, std::chrono::milliseconds patience) {
  constexpr int readings_alike = 5;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  Footprint last = footprint_of(app);
  int alike = 1;
  while (alike < readings_alike && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Footprint now = footprint_of(app);
    // Any difference restarts the count at 1. Readings A, A, B, B, B, B, B end at the fifth B.
    alike = now == last ? alike + 1 : 1;
    last = std::move(now);
  }
  return last;
}

std::size_t descriptors_of(const Footprint& footprint, const std::string& kind) {
  const auto found = footprint.descriptors.find(kind);
  return found == footprint.descriptors.end() ? 0 : found->second;
}

Footprint without_sockets(Footprint footprint) {
  footprint.descriptors.erase("socket");
  return footprint;
}

bool is_back_to(const Footprint& now, const Footprint& before, std::size_t kept_sockets) {
  // With 3 sockets before and kept_sockets 2, up to 5 sockets now still match; every other kind
  // must match exactly.
  return without_sockets(now) == without_sockets(before) &&
         descriptors_of(now, "socket") <= descriptors_of(before, "socket") + kept_sockets;
}

Footprint footprint_back_to(const framework::App& app, const Footprint& before, std::size_t kept_sockets,
                            std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    Footprint now = footprint_of(app);
    // The deadline is checked after each reading, so even zero patience gives one reading. The
    // last reading is returned whether it matched or not.
    if (is_back_to(now, before, kept_sockets) || std::chrono::steady_clock::now() >= deadline) return now;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::ostream& operator<<(std::ostream& out, const Footprint& footprint) {
  out << "threads " << footprint.threads << ", descriptors {";
  for (const auto& [kind, count] : footprint.descriptors) out << ' ' << kind << ": " << count;
  // Integer division rounds down, so 1500 bytes prints as 1 KiB.
  return out << " }, resident " << footprint.resident_bytes / 1024 << " KiB";
}

}  // namespace project_sessions_test
