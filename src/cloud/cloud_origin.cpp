/*
 * Tests cloud origins by passing the scheme name to the framework's origin check, and project uids
 * by length and by each byte.
 */
#include "cloud/cloud_origin.hpp"

#include <algorithm>

#include "framework/scheme_origin.hpp"

namespace cloud {

namespace {

constexpr std::size_t longest_uid = 64;

bool is_uid_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

bool is_cloud_origin_url(const support::url::Url& url) { return framework::is_scheme_origin_url(url, scheme); }

bool is_valid_project_uid(std::string_view uid) {
  return !uid.empty() && uid.size() <= longest_uid && std::ranges::all_of(uid, is_uid_byte);
}

}  // namespace cloud
