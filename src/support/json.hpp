#pragma once

// JSON values keep the order in which members were written, so answers and
// files read back the way a person wrote them. A member is found by name in
// constant time however large its object (JsonMembers), so reading a
// document takes time in proportion to its size.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "support/json_members.hpp"
#include "support/result.hpp"

namespace support {

using Json = nlohmann::basic_json<JsonMembers>;

// Arrays and objects nest at most this deep in a parsed document.
inline constexpr std::size_t max_json_depth = 512;

// Parses one JSON document; white space may surround it, nothing else may
// follow (a NUL byte included), and it nests no deeper than max_json_depth.
// The error names the fault with its line and column ("parse error at line
// 2, column 3: ..."). Every reader of outside JSON goes through here: a
// deeper document is refused before any of it is built.
Result<Json> parse_json(std::string_view text);

// The reading of files the local runtime shares with the shell reports its
// faults as "<message> at line <l> column <c>", the position last.
std::string located_json_error(std::string_view message, std::size_t line, std::size_t column);

// parse_json with its errors in that form.
Result<Json> parse_json_located(std::string_view text);

// Serialises compactly. Text that is not valid UTF-8 is written with U+FFFD
// in place of the bad bytes rather than failing.
std::string dump_json(const Json& value);

}  // namespace support
