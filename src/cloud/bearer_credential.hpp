#pragma once

// The "authorization" header every request to the cloud service carries:
// "Bearer ", the credential format's fixed 12-character prefix and the
// token, with nothing between prefix and token (83 characters with a full
// token). It is a secret: it goes into no error text and no log line.

#include <string>
#include <string_view>

namespace cloud {

inline constexpr std::string_view credential_prefix = "vantodesktop";
static_assert(credential_prefix.size() == 12);

inline std::string bearer_credential(std::string_view token) {
  std::string value = "Bearer ";
  value += credential_prefix;
  value += token;
  return value;
}

}  // namespace cloud
