#pragma once

// The titles the runtime's meta.json gives its character sets. The file is
// one JSON value; a set's title is <id>.title when the value is an object
// holding the id as a key whose value is an object with a string "title"
// (a member named twice counts with its last value); any other shape, a
// missing key or a title of another type gives no title, and the id stands
// in. Other members are the runtime's business and are ignored. Pure; any
// thread.

#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/result.hpp"

namespace project_sessions {

class CharsetTitles {
 public:
  // Any one JSON value is accepted; anything else fails with
  // "<message> at line <l> column <c>" (support::parse_json_located).
  static support::Result<CharsetTitles> parse(std::string_view meta_text);

  // The set's title, or the id itself when meta.json names none.
  std::string title_of(const std::string& id) const;

 private:
  explicit CharsetTitles(support::Json meta) : meta_(std::move(meta)) {}

  support::Json meta_;
};

}  // namespace project_sessions
