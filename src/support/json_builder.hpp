#pragma once

// Builds the value of a JSON document from the events of nlohmann's parser
// (Json::sax_parse), as the library's own builder would, except that each
// object's members are collected as written, in room reserved for as many as
// the text holds, and handed over when the object closes
// (JsonMembers::from_written) rather than looked up one by one as they
// arrive. A parse error is thrown as the library's builder throws it, so
// callers catch the same exceptions with the same texts.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace support {

class JsonBuilder {
 public:
  // The document is built into `root`. `member_counts` holds the members
  // of each object in the order the objects open, as a walk over the text
  // counted them; a count is only room reserved, never trusted. Both must
  // outlive the parse.
  JsonBuilder(Json& root, std::span<const std::uint32_t> member_counts) : root_(root), member_counts_(member_counts) {}

  bool null();
  bool boolean(bool value);
  bool number_integer(Json::number_integer_t value);
  bool number_unsigned(Json::number_unsigned_t value);
  bool number_float(Json::number_float_t value, const Json::string_t& text);
  bool string(Json::string_t& value);
  bool binary(Json::binary_t& value);
  bool start_object(std::size_t length);
  bool key(Json::string_t& name);
  bool end_object();
  bool start_array(std::size_t length);
  bool end_array();

  template <class Exception>
  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/, const Exception& error) {
    throw error;
  }

 private:
  // Where `value` goes: the root, the end of the open array, or the member
  // whose name came last.
  template <class Value>
  Json* place(Value&& value);

  Json& root_;
  std::span<const std::uint32_t> member_counts_;
  std::size_t objects_opened_ = 0;
  // The arrays and objects being built, innermost last.
  std::vector<Json*> open_;
  // The members written so far of each open object, innermost last.
  std::vector<Json::object_t::MemberList> members_;
  // The value of the member whose name came last.
  Json* member_value_ = nullptr;
};

}  // namespace support
