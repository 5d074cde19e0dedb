#include "support/json_builder.hpp"

#include <utility>

namespace support {

template <class Value>
Json* JsonBuilder::place(Value&& value) {
  if (open_.empty()) {
    root_ = Json(std::forward<Value>(value));
    return &root_;
  }
  if (open_.back()->is_array()) {
    auto& array = open_.back()->get_ref<Json::array_t&>();
    array.emplace_back(std::forward<Value>(value));
    return &array.back();
  }
  *member_value_ = Json(std::forward<Value>(value));
  return member_value_;
}

bool JsonBuilder::null() {
  place(nullptr);
  return true;
}

bool JsonBuilder::boolean(bool value) {
  place(value);
  return true;
}

bool JsonBuilder::number_integer(Json::number_integer_t value) {
  place(value);
  return true;
}

bool JsonBuilder::number_unsigned(Json::number_unsigned_t value) {
  place(value);
  return true;
}

bool JsonBuilder::number_float(Json::number_float_t value, const Json::string_t& /*text*/) {
  place(value);
  return true;
}

// The parser's strings are its own buffers, which it lets its builder move
// from.
bool JsonBuilder::string(Json::string_t& value) {
  place(std::move(value));
  return true;
}

bool JsonBuilder::binary(Json::binary_t& value) {
  place(std::move(value));
  return true;
}

bool JsonBuilder::start_object(std::size_t /*length*/) {
  open_.push_back(place(Json::value_t::object));
  // The list grows only at a name, never while a value is built inside one
  // of its members. For text the parser accepts the count is exact, so it
  // never grows at all; growing would copy the members written so far.
  auto& written = members_.emplace_back();
  if (objects_opened_ < member_counts_.size()) written.reserve(member_counts_[objects_opened_]);
  ++objects_opened_;
  return true;
}

bool JsonBuilder::key(Json::string_t& name) {
  auto& written = members_.back();
  written.emplace_back(std::move(name), nullptr);
  member_value_ = &written.back().second;
  return true;
}

bool JsonBuilder::end_object() {
  open_.back()->get_ref<Json::object_t&>() = Json::object_t::from_written(std::move(members_.back()));
  members_.pop_back();
  open_.pop_back();
  return true;
}

bool JsonBuilder::start_array(std::size_t /*length*/) {
  open_.push_back(place(Json::value_t::array));
  return true;
}

bool JsonBuilder::end_array() {
  open_.pop_back();
  return true;
}

}  // namespace support
