// The program the process tests start. Its first argument chooses what it
// does; see usage() below.

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Loops because write may take only part of the bytes. Exit code 90 marks a failed write, and a
// count of 0 also counts as failure so the loop cannot spin.
void write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count <= 0) std::exit(90);
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

void print(std::string_view text) { write_fully(STDOUT_FILENO, text); }

// Used when no mode is given, the mode is unknown, or the argument count is wrong. It returns 2.
int usage() {
  write_fully(STDERR_FILENO,
              "usage: child_helper\n"
              "  args ARG...        print the arguments as a JSON array\n"
              "  env NAME...        print {NAME: [every value of NAME in the environment]}\n"
              "  pwd                print the current directory\n"
              "  fds                print 'FD TARGET' for each open descriptor\n"
              "  signals            print the SigBlk and SigIgn lines of /proc/self/status\n"
              "  echo CODE          copy stdin to stdout until end of file, exit CODE\n"
              "  exit CODE          exit CODE at once\n"
              "  raise SIGNAL       print 'stopping' on stderr, then end by SIGNAL (its default action)\n"
              "  flood BYTES        print 'ready', then BYTES of 'o' to stdout and of 'e' to stderr\n"
              "  sleep              print 'sleeping', read stdin to end of file, sleep 2 minutes\n"
              "  close-stdin        close stdin, print 'closed', sleep 2 minutes\n"
              "  close-outputs      close stdout and stderr, sleep 2 minutes\n"
              "  keep-outputs       start a child that keeps stdout and stderr open for 2 minutes,\n"
              "                     print its pid, exit 0\n"
              "  note-pid FILE      write the pid into FILE (whole, by a rename), sleep 2 minutes\n"
              "  ids                print 'PID PROCESS_GROUP SESSION'\n"
              "  limits             print the soft and the hard RLIMIT_NOFILE\n"
              "  keeper-and-sleep   start a child that sleeps 2 minutes, print its pid, sleep 2 minutes\n");
  return 2;
}

int print_arguments(const std::vector<std::string>& arguments) {
  print(nlohmann::json(arguments).dump() + "\n");
  return 0;
}

// Each entry of environ that starts with "NAME=" adds one value, so a repeated name gives several.
// An absent name gives an empty array: FOO=1 and FOO=2 give {"FOO":["1","2"]}.
int print_environment(const std::vector<std::string>& names) {
  nlohmann::json found = nlohmann::json::object();
  for (const std::string& name : names) {
    found[name] = nlohmann::json::array();
    const std::string prefix = name + "=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string_view text(*entry);
      if (text.starts_with(prefix)) found[name].push_back(std::string(text.substr(prefix.size())));
    }
  }
  print(found.dump() + "\n");
  return 0;
}

int print_working_directory() {
  std::vector<char> buffer(4096);
  // A failed getcwd, such as a path longer than the 4096-byte buffer, exits with 1.
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return 1;
  print(std::string(buffer.data()) + "\n");
  return 0;
}

int print_open_descriptors() {
  DIR* listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return 1;
  std::string lines;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    // The descriptor opendir holds for the listing is skipped, so only descriptors the helper
    // already had are printed.
    if (name == "." || name == ".." || std::stoi(name) == ::dirfd(listing)) continue;
    std::vector<char> target(4096);
    const std::string link = "/proc/self/fd/" + name;
    // One byte is kept spare, and a failed readlink (-1) gives an empty target instead of a
    // negative length.
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
    lines += name + " " + std::string(target.data(), length > 0 ? static_cast<std::size_t>(length) : 0) + "\n";
  }
  ::closedir(listing);
  print(lines);
  return 0;
}

int print_signal_masks() {
  std::ifstream status("/proc/self/status");
  std::string line;
  std::string lines;
  while (std::getline(status, line)) {
    if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:")) lines += line + "\n";
  }
  print(lines);
  return 0;
}

// Copies 64 KiB reads until end of file and then exits with the given code. A read error exits
// with 91.
int echo_until_end_of_file(int code) {
  std::vector<char> buffer(64 * 1024);
  while (true) {
    const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (count == 0) return code;
    if (count < 0) return 91;
    print(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
  }
}

// Writes in 16 KiB chunks, alternating stdout and stderr, after a "ready" line that is not counted
// in BYTES. With 40000 bytes, each stream gets 16384, 16384 and then 7232. A parent that drains
// only one pipe leaves the child blocked once the other pipe fills.
int flood(std::size_t bytes) {
  print("ready\n");
  const std::string out_chunk(16 * 1024, 'o');
  const std::string err_chunk(16 * 1024, 'e');
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t size = std::min(left, out_chunk.size());
    write_fully(STDOUT_FILENO, std::string_view(out_chunk).substr(0, size));
    write_fully(STDERR_FILENO, std::string_view(err_chunk).substr(0, size));
    left -= size;
  }
  return 0;
}

int sleep_after_end_of_input() {
  print("sleeping\n");
  char byte = 0;
  // Reads one byte at a time until end of file or an error. It then sleeps 2 minutes regardless,
  // so closing stdin does not end it.
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  ::sleep(120);
  return 0;
}

int sleep_with_stdin_closed() {
  ::close(STDIN_FILENO);
  print("closed\n");
  ::sleep(120);
  return 0;
}

// With both outputs closed, a reader of the pipes sees end of file while the process keeps
// running.
int sleep_with_outputs_closed() {
  ::close(STDOUT_FILENO);
  ::close(STDERR_FILENO);
  ::sleep(120);
  return 0;
}

// A child of this helper that sleeps holding what it inherited (the output
// pipes, the process group); its process id is printed. False when the fork
// failed.
bool fork_a_sleeping_keeper() {
  // The keeper calls _exit, which skips the atexit handlers and stdio flushing it inherited from
  // the parent.
  const pid_t keeper = ::fork();
  if (keeper == -1) return false;
  if (keeper == 0) {
    ::sleep(120);
    ::_exit(0);
  }
  // Only the parent prints, giving the keeper's process id.
  print(std::to_string(keeper) + "\n");
  return true;
}

// Exits 0 at once and leaves the keeper holding the inherited outputs. It exits 92 when the fork
// failed.
int leave_a_child_keeping_the_outputs() { return fork_a_sleeping_keeper() ? 0 : 92; }

int note_pid_then_sleep(const std::string& file) {
  // The pid is written to a side file first, then renamed onto FILE, so a reader finds either no
  // file or the whole line. A failed rename exits with 93.
  const std::string partial = file + ".partial";
  std::ofstream(partial) << ::getpid() << "\n";
  if (std::rename(partial.c_str(), file.c_str()) != 0) return 93;
  ::sleep(120);
  return 0;
}

int print_ids() {
  // getsid(0) gives the session of the calling process.
  print(std::to_string(::getpid()) + " " + std::to_string(::getpgrp()) + " " + std::to_string(::getsid(0)) + "\n");
  return 0;
}

int print_descriptor_limits() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
  print(std::to_string(limit.rlim_cur) + " " + std::to_string(limit.rlim_max) + "\n");
  return 0;
}

int sleep_beside_a_keeper() {
  // The keeper shares this process's group, and both sleep 2 minutes.
  if (!fork_a_sleeping_keeper()) return 92;
  ::sleep(120);
  return 0;
}

int end_by_signal(int signal_number) {
  write_fully(STDERR_FILENO, "stopping\n");
  // The default action is restored first, so a disposition the helper was started with, such as
  // ignore, does not stop the raise.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  return 91;  // a signal whose default is to be ignored
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view mode = argv[1];
  // The arguments after the mode. Modes that take a value require exactly one of them.
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (mode == "args") return print_arguments(rest);
  if (mode == "env") return print_environment(rest);
  if (mode == "pwd") return print_working_directory();
  if (mode == "fds") return print_open_descriptors();
  if (mode == "signals") return print_signal_masks();
  if (mode == "echo" && rest.size() == 1) return echo_until_end_of_file(std::stoi(rest[0]));
  // The code is returned as the exit status, so tests can exit with values such as 128 + SIGKILL,
  // which match a signal's status.
  if (mode == "exit" && rest.size() == 1) return std::stoi(rest[0]);
  if (mode == "raise" && rest.size() == 1) return end_by_signal(std::stoi(rest[0]));
  if (mode == "flood" && rest.size() == 1) return flood(std::stoul(rest[0]));
  if (mode == "sleep") return sleep_after_end_of_input();
  if (mode == "close-stdin") return sleep_with_stdin_closed();
  if (mode == "close-outputs") return sleep_with_outputs_closed();
  if (mode == "keep-outputs") return leave_a_child_keeping_the_outputs();
  if (mode == "note-pid" && rest.size() == 1) return note_pid_then_sleep(rest[0]);
  if (mode == "ids") return print_ids();
  if (mode == "limits") return print_descriptor_limits();
  if (mode == "keeper-and-sleep") return sleep_beside_a_keeper();
  return usage();
}
