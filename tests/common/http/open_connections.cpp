#include "common/http/open_connections.hpp"

#include <fstream>
#include <sstream>
#include <string>

namespace test_support::http {

namespace {

// The kernel's table: "sl local_address rem_address st ...", addresses as
// hex "ADDRESS:PORT", the state as hex ("01" established).
int count_in(const char* table, int port) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);  // the heading
  int open = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    if (!(fields >> slot >> local >> remote >> state)) continue;
    const auto colon = remote.rfind(':');
    if (colon == std::string::npos) continue;
    if (std::stoi(remote.substr(colon + 1), nullptr, 16) == port && state == "01") ++open;
  }
  return open;
}

}  // namespace

int open_connections_to(int port) {
  return count_in("/proc/self/net/tcp", port) + count_in("/proc/self/net/tcp6", port);
}

}  // namespace test_support::http
