#include "project_sessions/new_project/charsets.hpp"

#include <algorithm>
#include <optional>
#include <system_error>

#include "project_sessions/new_project/charset_titles.hpp"
#include "support/files/extension.hpp"
#include "support/files/read_file.hpp"
#include "support/text/utf8.hpp"

namespace project_sessions {

namespace {

namespace fs = std::filesystem;
using support::Result;

// The id of an entry that is a character-set file, none for any other entry.
Result<std::optional<std::string>> id_of(const fs::path& entry) {
  const auto extension = support::files::extension(entry);
  if (extension != "tsv") return std::nullopt;
  const std::string name = entry.filename().native();
  std::string stem = name.substr(0, name.size() - std::string_view(".tsv").size());
  if (!support::text::is_valid_utf8(stem)) return support::fail(invalid_charset_name_text);
  return stem;
}

// File names are bytes: std::string's order compares them as unsigned
// bytes, which for UTF-8 is the order of code points.
bool title_before(const Charset& a, const Charset& b) { return a.title < b.title; }

}  // namespace

Result<std::vector<Charset>> read_charsets(const fs::path& charset_folder) {
  TRY_ASSIGN(const std::string meta_bytes,
             support::files::read_regular_file(charset_folder / "meta.json", charset_meta_limit));
  TRY_ASSIGN(const CharsetTitles titles, CharsetTitles::parse(meta_bytes));

  std::vector<Charset> sets;
  std::error_code error;
  fs::directory_iterator entry(charset_folder, error);
  if (error) return support::fail(error.message());
  for (const fs::directory_iterator end; entry != end;) {
    TRY_ASSIGN(const auto id, id_of(entry->path()));
    if (id) sets.push_back({*id, titles.title_of(*id)});
    entry.increment(error);
    if (error) return support::fail(error.message());
  }
  std::ranges::stable_sort(sets, title_before);
  return sets;
}

}  // namespace project_sessions
