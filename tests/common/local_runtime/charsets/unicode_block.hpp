#pragma once

// One Unicode block as a character set in the local runtime's form, made
// from the Unicode data ICU carries: the set's id and title come from the
// block's long name (Latin_Extended_A: "latin-extended-a", "Latin Extended
// A"), and its table lists every assigned code point of the block that is no
// control character, one line each: the code point in hexadecimal (at least
// four digits, upper case), the character itself and its Unicode name,
// separated by tabs, below a line naming the columns.

#include <optional>
#include <string>
#include <string_view>

namespace stand_in {

struct CharsetTable {
  std::string id;
  std::string title;
  std::string tsv;
};

// None when ICU knows no block by that name (any of its property aliases:
// "Basic_Latin", "ASCII", "Latin_1_Supplement", …).
std::optional<CharsetTable> block_charset(std::string_view block_name);

}  // namespace stand_in
