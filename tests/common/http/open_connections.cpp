#include "common/http/open_connections.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>

namespace test_support::http {

namespace {

// The whole table, in as few reads as the kernel allows: it lists the table
// a page at a time, and a connection made or closed between two pages may
// shift the rest, so that one read can list a connection twice.
std::string table_text(const char* table) {
  std::string text;
  const int fd = ::open(table, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[1 << 16];
  for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (count < 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return text;
}

// The kernel's table: "sl local_address rem_address st ...", addresses as
// hex "ADDRESS:PORT", the state as hex ("01" established). Each connection
// counted once, by its own end's address.
void add_open(const char* table, int port, std::set<std::string>& ends) {
  std::istringstream in(table_text(table));
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    if (!(fields >> slot >> local >> remote >> state)) continue;
    const auto colon = remote.rfind(':');
    if (colon == std::string::npos) continue;
    if (std::stoi(remote.substr(colon + 1), nullptr, 16) == port && state == "01") ends.insert(local);
  }
}

}  // namespace

int open_connections_to(int port) {
  std::set<std::string> ends;
  add_open("/proc/self/net/tcp", port, ends);
  add_open("/proc/self/net/tcp6", port, ends);
  return static_cast<int>(ends.size());
}

}  // namespace test_support::http
