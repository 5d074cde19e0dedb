#include "removal_watch.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace project_sessions_test {
namespace {

struct Watch {
  std::filesystem::path path;
  bool inside;  // any path below `path`, rather than `path` itself
  std::function<void()> check;

  bool matches(std::string_view removed) const {
    const std::string_view watched = path.native();
    if (!inside) return removed == watched;
    return removed.size() > watched.size() + 1 && removed.starts_with(watched) && removed[watched.size()] == '/';
  }
};

// One watch for the whole program: remove() is a process-wide function and
// has nowhere else to find it.
struct Watches {
  std::mutex mutex;
  std::optional<Watch> armed;
};

Watches& watches() {
  static Watches instance;
  return instance;
}

std::optional<Watch> take_watch_for(const char* path) {
  auto& all = watches();
  std::lock_guard lock(all.mutex);
  if (!all.armed || !all.armed->matches(path)) return std::nullopt;
  return std::exchange(all.armed, std::nullopt);
}

using RemoveFunction = int (*)(const char*);

RemoveFunction c_library_remove() {
  static const RemoveFunction found = [] {
    void* symbol = ::dlsym(RTLD_NEXT, "remove");
    RemoveFunction function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
  }();
  return found;
}

}  // namespace

void before_removal_of(std::filesystem::path path, std::function<void()> check) {
  auto& all = watches();
  std::lock_guard lock(all.mutex);
  all.armed = Watch{std::move(path), false, std::move(check)};
}

void before_removal_inside(std::filesystem::path folder, std::function<void()> check) {
  auto& all = watches();
  std::lock_guard lock(all.mutex);
  all.armed = Watch{std::move(folder), true, std::move(check)};
}

void stop_watching_removals() {
  auto& all = watches();
  std::lock_guard lock(all.mutex);
  all.armed.reset();
}

}  // namespace project_sessions_test

extern "C" int remove(const char* path) noexcept {
  if (auto watch = project_sessions_test::take_watch_for(path)) watch->check();
  return project_sessions_test::c_library_remove()(path);
}
