#pragma once

// Error texts that come from the operating system are its own words for the
// error number ("No such file or directory"), so that callers can put them
// into their sentences unchanged.

#include <string>
#include <system_error>

namespace support {

inline std::string os_error_text(int error_number) {
  return std::error_code(error_number, std::system_category()).message();
}

}  // namespace support
