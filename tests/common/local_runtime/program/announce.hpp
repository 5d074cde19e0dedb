#pragma once

// The first line of a project run: the address announcement the shell waits
// for, or whatever the test steered in its place.

#include <string>
#include <string_view>

#include "behaviour.hpp"

namespace stand_in {

// "Vanto local prototype: " and the address, or the steered line with {url}
// replaced by the address and {port} by its port (so a test can announce
// the same server under an address of another form); either with a line
// feed added. Steered raw bytes go out as they are.
std::string announce_bytes(const AnnounceBehaviour& announce, std::string_view url, int port);

}  // namespace stand_in
