/*
 * Turns bytes and numbers into C++ source text for generated constants: string_view expressions
 * with every byte outside printable ASCII escaped, arrays of such views, decimal byte arrays and
 * double literals. The string_view forms pass their length explicitly, so embedded NUL bytes
 * survive.
 */
#include "configuration/generator/cpp_source.hpp"

#include <array>
#include <charconv>

namespace configuration::generator {

namespace {

// Octal escapes take at most three digits, so a following digit is never
// swallowed into them, as it would be into a hex escape.
void append_escaped(std::string& out, unsigned char c) {
  if (c == '"' || c == '\\') {
    out.push_back('\\');
    out.push_back(static_cast<char>(c));
  } else if (c >= 0x20 && c < 0x7f) {
    out.push_back(static_cast<char>(c));
  } else if (c == '\n') {
    out += "\\n";
  } else {
    out.push_back('\\');
    // Three octal digits from the high bits down, e.g. 0x1b becomes \033 and 0xff becomes \377.
    out.push_back(static_cast<char>('0' + ((c >> 6) & 7)));
    out.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
    out.push_back(static_cast<char>('0' + (c & 7)));
  }
}

}  // namespace

std::string string_view_expression(std::string_view bytes) {
  std::string out = "std::string_view{\"";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    append_escaped(out, c);
    // After each newline except a final one, the literal is closed and reopened on a new line;
    // adjacent literals concatenate, so the bytes are unchanged.
    if (c == '\n' && i + 1 < bytes.size()) out += "\"\n    \"";
  }
  out += "\", " + std::to_string(bytes.size()) + "}";
  return out;
}

std::string string_view_array(const std::string& name, const std::vector<std::string>& texts) {
  std::string out = "constexpr std::array<std::string_view, " + std::to_string(texts.size()) + "> " + name + "{";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    out += (i == 0 ? "\n    " : ",\n    ") + string_view_expression(texts[i]);
  }
  out += "};\n";
  return out;
}

std::string byte_array(const std::string& name, std::string_view bytes) {
  std::string out = "constexpr std::array<unsigned char, " + std::to_string(bytes.size()) + "> " + name + "{";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Twenty-four values per line; a trailing comma after the last value is allowed in a braced
    // list.
    out += (i % 24 == 0 ? "\n    " : " ") + std::to_string(static_cast<unsigned char>(bytes[i])) + ",";
  }
  out += "};\n";
  return out;
}

std::string number(double value) {
  std::array<char, 64> buffer{};
  // to_chars gives the shortest text that reads back as the same double, e.g. 1280 gives "1280",
  // which then gets ".0".
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";  // a double literal, as the field is
  return text;
}

}  // namespace configuration::generator
