#include "environment.hpp"

#include <cstdlib>

namespace e2e {

std::vector<std::string> clean_environment(const std::string& display, const std::filesystem::path& home) {
  namespace fs = std::filesystem;
  const fs::path runtime = home / "runtime";
  for (const char* folder : {"config", "data", "cache", "runtime"}) fs::create_directories(home / folder);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

  const char* path = std::getenv("PATH");
  std::vector<std::string> environment{
      "PATH=" + std::string(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin"),
      "HOME=" + home.string(),
      "XDG_CONFIG_HOME=" + (home / "config").string(),
      "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_CACHE_HOME=" + (home / "cache").string(),
      "XDG_RUNTIME_DIR=" + runtime.string(),
      "GDK_BACKEND=x11",
      "NO_AT_BRIDGE=1",
      "LANG=C.UTF-8",
      // GTK's file chooser keeps its settings through GSettings, which would
      // otherwise look for a dconf service that the test session lacks.
      "GSETTINGS_BACKEND=memory",
      // The shipped program checks the vendor's feed as its page loads; a
      // proxy on a loopback port nothing listens on keeps that on the machine.
      "https_proxy=http://127.0.0.1:1",
      "no_proxy=127.0.0.1,localhost",
  };
  // Without one, DISPLAY stays unset: the program finds no display at all.
  if (!display.empty()) environment.push_back("DISPLAY=" + display);
  for (const char* passed : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(passed)) environment.push_back(std::string(passed) + "=" + value);
  }
#ifdef VANTO_E2E_LSAN_SUPPRESSIONS
  // Whole allocation stacks, also through the libraries built without frame
  // pointers, so that a suppression can name where a library allocated.
  if (std::getenv("ASAN_OPTIONS") == nullptr) environment.push_back("ASAN_OPTIONS=fast_unwind_on_malloc=0");
  if (std::getenv("LSAN_OPTIONS") == nullptr) {
    environment.push_back(std::string("LSAN_OPTIONS=suppressions=") + VANTO_E2E_LSAN_SUPPRESSIONS);
  }
#endif
#ifdef VANTO_E2E_UBSAN_SUPPRESSIONS
  if (std::getenv("UBSAN_OPTIONS") == nullptr) {
    environment.push_back(std::string("UBSAN_OPTIONS=print_stacktrace=1:suppressions=") + VANTO_E2E_UBSAN_SUPPRESSIONS);
  }
#endif
  return environment;
}

}  // namespace e2e
