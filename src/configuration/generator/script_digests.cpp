/*
 * Collects content-security-policy hash sources for a page folder. Every .js or .mjs file is
 * hashed whole into the global list, and each HTML page is scanned for inline script texts, which
 * are hashed into a list under that page's key. The HTML scan is a case-insensitive text search,
 * not a parser.
 */
#include "configuration/generator/script_digests.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <initializer_list>

#include "support/text/base64.hpp"

namespace configuration::generator {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares each text byte, lowered, against a needle the caller gives in lowercase; a start past
// the end searches an empty range and returns npos.
std::size_t find_ignoring_case(const std::string& text, const std::string& lowercase_needle, std::size_t from) {
  auto found =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                  lowercase_needle.begin(), lowercase_needle.end(), [](char a, char b) { return lower(a) == b; });
  return found == text.end() ? std::string::npos : static_cast<std::size_t>(found - text.begin());
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Whether the attributes of a start tag include src.
bool has_src_attribute(const std::string& attributes) {
  for (std::size_t at = find_ignoring_case(attributes, "src", 0); at != std::string::npos;
       at = find_ignoring_case(attributes, "src", at + 1)) {
    // A match counts only as a whole attribute name: at the start or after whitespace, and
    // followed by the end, whitespace, '=' or '/', so data-src and srcset do not count.
    const bool starts_name = at == 0 || is_space(attributes[at - 1]);
    std::size_t after = at + 3;
    const bool ends_name = after == attributes.size() || is_space(attributes[after]) || attributes[after] == '=' ||
                           attributes[after] == '/';
    if (starts_name && ends_name) return true;
  }
  return false;
}

bool has_extension(const std::string& key, std::initializer_list<const char*> extensions) {
  std::string lowered = key;
  // Extensions match case-insensitively, so /App.JS counts as a script.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const char* extension) { return lowered.ends_with(extension); });
}

}  // namespace

std::string without_carriage_returns_before_line_feeds(const std::string& text) {
  std::string normalised;
  normalised.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly followed by LF is dropped; a lone CR stays, e.g. "a\r\nb\rc" becomes
    // "a\nb\rc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    normalised.push_back(text[i]);
  }
  return normalised;
}

std::string script_hash_source(const std::string& script) {
  const std::string normalised = without_carriage_returns_before_line_feeds(script);
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(normalised.data()), normalised.size());
  const std::string_view digest_bytes(reinterpret_cast<const char*>(digest.data()), digest.size());
  return "'sha256-" + support::text::encode_base64(digest_bytes) + "'";
}

std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> scripts;
  std::size_t at = 0;
  while ((at = find_ignoring_case(html, "<script", at)) != std::string::npos) {
    const std::size_t name_end = at + 7;
    // name_end is just past "<script", so a tag such as <scripts> is skipped.
    if (name_end < html.size() && !is_space(html[name_end]) && html[name_end] != '>' && html[name_end] != '/') {
      at = name_end;  // another element whose name starts with "script"
      continue;
    }
    const std::size_t tag_end = html.find('>', name_end);
    if (tag_end == std::string::npos) break;
    const std::size_t close = find_ignoring_case(html, "</script", tag_end + 1);
    // A script element with no closing tag runs to the end of the page.
    const std::size_t content_end = close == std::string::npos ? html.size() : close;
    std::string content = html.substr(tag_end + 1, content_end - tag_end - 1);
    // The attribute text between the name and '>' decides whether the element loads a file;
    // elements with src, or with an empty body, add nothing.
    if (!has_src_attribute(html.substr(name_end, tag_end - name_end)) && !content.empty()) {
      scripts.push_back(std::move(content));
    }
    // Scanning resumes at the closing tag, so "<script" text inside a script's body is not taken
    // as a new element.
    at = content_end;
  }
  return scripts;
}

ScriptDigests digest_scripts(const std::vector<PageFile>& files) {
  ScriptDigests digests;
  for (const auto& file : files) {
    if (has_extension(file.key, {".js", ".mjs"})) {
      digests.global.push_back(script_hash_source(file.bytes));
    } else if (has_extension(file.key, {".html", ".htm"})) {
      for (const auto& script : inline_scripts(file.bytes))
        digests.pages[file.key].push_back(script_hash_source(script));
    }
  }
  return digests;
}

}  // namespace configuration::generator
