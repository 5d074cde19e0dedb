#include "framework/updater/installer_starter.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/os_error.hpp"
#include "support/process/end_process.hpp"
#include "support/process/write_signals.hpp"

namespace framework::updater {

namespace {

class SpawnSetup {
 public:
  SpawnSetup() {
    actions_error_ = posix_spawn_file_actions_init(&actions_);
    attributes_error_ = posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    if (actions_error_ == 0) posix_spawn_file_actions_destroy(&actions_);
    if (attributes_error_ == 0) posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0, or the first error number.
  int prepare() {
    if (actions_error_ != 0) return actions_error_;
    if (attributes_error_ != 0) return attributes_error_;
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      const int flags = stream == STDIN_FILENO ? O_RDONLY : O_WRONLY;
      if (const int error = posix_spawn_file_actions_addopen(&actions_, stream, "/dev/null", flags, 0)) return error;
    }
    if (const int error = posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1)) return error;
    sigset_t none;
    sigemptyset(&none);
    if (const int error = posix_spawnattr_setsigmask(&attributes_, &none)) return error;
    sigset_t to_default;
    sigemptyset(&to_default);
    support::process::add_write_signals(to_default);
    if (const int error = posix_spawnattr_setsigdefault(&attributes_, &to_default)) return error;
    // A session of its own: the installer outlives this program and is not
    // hung up with its terminal or signalled with its process group.
    return posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
  int actions_error_ = 0;
  int attributes_error_ = 0;
};

}  // namespace

support::Status DetachedInstallerStarter::start(const std::filesystem::path& installer) {
  SpawnSetup setup;
  if (const int error = setup.prepare())
    return support::fail("The installer could not be started: " + support::os_error_text(error) + ".");

  std::string program = installer.native();
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  int error = 0;
  // A child forked by another thread while the installer was still open for
  // writing holds that descriptor until its own exec; the kernel refuses to
  // run a file open for writing (ETXTBSY), so that moment is waited out.
  for (int attempt = 0; attempt < 20; ++attempt) {
    error = posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(), argv, environ);
    if (error != ETXTBSY) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (error != 0) return support::fail("The installer could not be started: " + support::os_error_text(error) + ".");

  support::process::end_process_now(0);
}

}  // namespace framework::updater
