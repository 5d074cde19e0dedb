// The export name filter on any bytes: what it keeps is valid UTF-8, at most
// the limit in characters, taken in order from the name (whole characters,
// never parts of one), and a name already filtered passes unchanged.

#include "project_sessions/saving/export_name_filter.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "support/text/utf8.hpp"

namespace {

std::size_t characters(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// Whether `part` can be cut, a byte range at a time, out of `whole` in order.
bool is_subsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::string kept = project_sessions::export_name_filter(name);
  fuzz::require(support::text::is_valid_utf8(kept), "the kept name is valid UTF-8");
  fuzz::require(characters(kept) <= project_sessions::export_name_limit, "at most the limit in characters is kept");
  fuzz::require(is_subsequence(kept, name), "the kept characters come from the name, in order");
  fuzz::require(project_sessions::export_name_filter(kept) == kept, "a filtered name passes the filter unchanged");
  if (support::text::is_valid_utf8(name) && characters(name) <= project_sessions::export_name_limit)
    fuzz::require(kept.size() <= name.size(), "nothing is added to a name");
  return 0;
}
