// The form encoder on any names and values: its output must hold only the
// characters it promises, and decode back to exactly the pairs it was given
// ('&' between pairs, '=' inside one, '+' a space, "%XX" one byte).

#include "support/url/form_urlencoded.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.hpp"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

bool is_kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

std::optional<int> upper_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Only what the encoder may write: kept characters, '+' and upper-case
// escapes; anything else (a stray '&' or '=') fails the decoding.
std::optional<std::string> decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_kept(c)) {
      out += c;
    } else if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && upper_hex_value(text[i + 1]) && upper_hex_value(text[i + 2])) {
      out += static_cast<char>(*upper_hex_value(text[i + 1]) * 16 + *upper_hex_value(text[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::optional<Pairs> decode_pairs(std::string_view text) {
  Pairs pairs;
  if (text.empty()) return pairs;
  while (true) {
    const std::size_t amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    auto name = decode(pair.substr(0, eq));
    auto value = decode(pair.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    pairs.emplace_back(std::move(*name), std::move(*value));
    if (amp == std::string_view::npos) return pairs;
    text.remove_prefix(amp + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Pairs pairs;
  while (input.remaining_bytes() > 0) {
    std::string name = input.ConsumeRandomLengthString();
    std::string value = input.ConsumeRandomLengthString();
    pairs.emplace_back(std::move(name), std::move(value));
  }
  const std::string encoded = support::url::form_urlencoded(pairs);
  const auto decoded = decode_pairs(encoded);
  fuzz::require(decoded.has_value(), "the encoding holds only letters, digits, *-._, '+', %XX, '&' and '='");
  fuzz::require(*decoded == pairs, "the encoding decodes to the pairs it was made from");
  return 0;
}
