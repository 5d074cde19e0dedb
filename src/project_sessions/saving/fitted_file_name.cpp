#include "project_sessions/saving/fitted_file_name.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

#include "support/text/whitespace.hpp"

namespace project_sessions {

namespace {

struct BreakIteratorClose {
  void operator()(UBreakIterator* breaks) const { ubrk_close(breaks); }
};

struct TextClose {
  void operator()(UText* text) const { utext_close(text); }
};

bool is_trail_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The last code point boundary at or before byte `limit` (< text.size()).
std::size_t code_point_cut(std::string_view text, std::size_t limit) {
  std::size_t cut = limit;
  while (cut > 0 && is_trail_byte(text[cut])) --cut;
  return cut;
}

// The last grapheme boundary at or before byte `limit` (< text.size()); 0
// when only the start is one, or when ICU cannot say.
std::size_t grapheme_cut(std::string_view text, std::size_t limit) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UText, TextClose> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status));
  const std::unique_ptr<UBreakIterator, BreakIteratorClose> breaks(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
  if (U_FAILURE(status)) return 0;
  ubrk_setUText(breaks.get(), utext.get(), &status);
  if (U_FAILURE(status)) return 0;
  // Over a UTF-8 text the boundaries are byte offsets; ICU first moves an
  // offset inside a code point back to the code point's start, which would
  // make ubrk_preceding skip the grapheme that ends there.
  const std::size_t whole = code_point_cut(text, limit);
  const auto offset = static_cast<std::int32_t>(whole);
  if (ubrk_isBoundary(breaks.get(), offset)) return whole;
  const std::int32_t cut = ubrk_preceding(breaks.get(), offset);
  return cut > 0 ? static_cast<std::size_t>(cut) : 0;
}

std::string_view without_trailing_whitespace(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && is_trail_byte(text[start])) --start;
    auto position = static_cast<std::int32_t>(start);
    UChar32 c = 0;
    U8_NEXT(bytes, position, static_cast<std::int32_t>(end), c);
    if (c < 0 || !support::text::is_unicode_whitespace(static_cast<char32_t>(c))) break;
    end = start;
  }
  return text.substr(0, end);
}

}  // namespace

std::string fitted_file_name(std::string_view stem, std::string_view suffix, std::size_t limit) {
  const std::size_t room = limit > suffix.size() ? limit - suffix.size() : 0;
  if (stem.size() <= room) return std::string(stem) + std::string(suffix);
  std::size_t cut = grapheme_cut(stem, room);
  if (cut == 0) cut = code_point_cut(stem, room);
  return std::string(without_trailing_whitespace(stem.substr(0, cut))) + std::string(suffix);
}

}  // namespace project_sessions
