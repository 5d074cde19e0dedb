#pragma once

#include <string>

namespace cloud_test {

// 64 hexadecimal digits: the credentials the stand-ins mint and accept.
inline const std::string first_token(64, 'a');
inline const std::string second_token = std::string(32, '0') + std::string(32, 'F');

}  // namespace cloud_test
