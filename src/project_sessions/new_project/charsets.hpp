#pragma once

// The character sets that ship with the local runtime, read from its folder
// _internal/charsets: one entry per set, named <id>.tsv, and meta.json, one
// JSON value naming their titles. The files' contents are the runtime's
// business; only names and titles are read here.
//
// A set is an entry directly in the folder (of any type: a folder named
// x.tsv counts) whose extension, the text after the last "." of its name, is
// exactly "tsv" (a name whose only "." is its first has none, so ".tsv" is
// no set). Its id is the name without ".tsv" and must be valid UTF-8. Its
// title is meta.json's <id>.title when meta.json is an object holding the id
// as a key whose value is an object with a string "title"; otherwise the id
// (charset_titles.hpp).
// Sets are ordered by title, comparing UTF-8 bytes, with equal titles in the
// order the folder listing gave them.
//
// BLOCKING (file system). Each failure ends the reading with its text, and
// no partial list is given:
// - meta.json unreadable, a missing one included: the operating system's
//   text; one larger than charset_meta_limit or not a regular file is
//   refused too (files::read_regular_file's texts), so that a stray FIFO or a
//   huge file cannot stall or swamp the UI thread that reads it;
// - meta.json not one JSON value: "<message> at line <l> column <c>";
// - the folder or one of its entries unreadable: the operating system's text;
// - an id that is not valid UTF-8: "Invalid charset name".

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/result.hpp"

namespace project_sessions {

inline constexpr const char* invalid_charset_name_text = "Invalid charset name";
// Titles for tens of thousands of sets, yet little enough that reading and
// parsing it never holds up the UI thread noticeably.
inline constexpr std::size_t charset_meta_limit = 4 * 1024 * 1024;

struct Charset {
  std::string id;
  std::string title;
  friend bool operator==(const Charset&, const Charset&) = default;
};

support::Result<std::vector<Charset>> read_charsets(const std::filesystem::path& charset_folder);

}  // namespace project_sessions
