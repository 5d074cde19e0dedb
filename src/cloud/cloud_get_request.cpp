#include "cloud/cloud_get_request.hpp"

#include <string>

#include "cloud/cloud_origin.hpp"

namespace cloud {

framework::SchemeRequest cloud_get_request(std::string_view path_and_query) {
  return {.method = "GET",
          .uri = std::string(custom_scheme_origin) + std::string(path_and_query),
          .headers = {},
          .body = {}};
}

}  // namespace cloud
