/*
 * Tests read_sources_json, which reads a workspace folder's sources.json into ordered key/path
 * entries or gives an error text. Each case writes exact bytes with write_bytes, reads the folder,
 * and flattens the result through outcome, so one string comparison checks both successes and
 * failures. The table test covers order, duplicate keys, encoding and JSON faults with the line
 * and column they name. The second test covers folders where the file is missing, is a folder, a
 * FIFO or a symlink, or where the workspace itself is a file. The third covers the size cap.
 */
#include "project_sessions/family/sources_json.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions::read_sources_json;
using project_sessions::SourceEntry;
using project_sessions::Sources;

// Binary mode keeps bytes such as \r\n and a byte order mark exactly as given; since ASSERT_TRUE
// in a void helper only returns from the helper, a failed write is reported and the calling test
// carries on.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  ASSERT_TRUE(file.good()) << path;
}

// What reading gave, as one text to compare: the entries as key=path lines,
// or "error: " and the text.
std::string outcome(const support::Result<Sources>& read) {
  // An empty string stands for a successful read with zero entries, which is also what a missing
  // file gives in the second test.
  if (!read) return "error: " + read.error();
  std::string text;
  // One key=path line per entry, in the order the read returns them, so the expected texts check
  // order as well as content; the duplicate-key row, for example, expects a=/3.ufo before
  // b=/2.ufo.
  for (const auto& entry : *read) text += entry.key + "=" + entry.path.string() + "\n";
  return text;
}

// One table case: what names it in a failure message, content is the file's exact bytes, expected
// is the outcome text.
struct Row {
  const char* what;
  std::string content;
  std::string expected;
};

TEST(ReadSourcesJson, EntriesKeepTheFilesOrderAndFaultsNameTheirPlace) {
  const std::vector<Row> rows = {
      {"empty object", "{}", ""},
      {"white space around the object", " \r\n\t{ }\n\n", ""},
      {"keys in the file's order, not sorted", R"({"Zeta": "/f/Z.ufo", "alpha": "/f/a.ufo", "Mid": "/f/M.ufo"})",
       "Zeta=/f/Z.ufo\nalpha=/f/a.ufo\nMid=/f/M.ufo\n"},
      {"a byte order mark before the object", "\xEF\xBB\xBF{\"a\": \"/f/A.ufo\"}", "a=/f/A.ufo\n"},
      {"escapes are decoded", R"({"Bold \u00e9": "C:\\Fonts\\B.ufo"})", "Bold \xC3\xA9=C:\\Fonts\\B.ufo\n"},
      {"a key written twice keeps its first place and its last path",
       R"({"a": "/1.ufo", "b": "/2.ufo", "a": "/3.ufo"})", "a=/3.ufo\nb=/2.ufo\n"},
      {"bytes that are not UTF-8", "{\"a\": \"/f/\xFF.ufo\"}", "error: stream did not contain valid UTF-8"},
      {"an array", R"(["/f/A.ufo"])", "error: invalid type: sequence, expected a map at line 1 column 1"},
      {"an array after white space", "\n  [1]", "error: invalid type: sequence, expected a map at line 2 column 3"},
      {"a number", "42", "error: invalid type: integer `42`, expected a map at line 1 column 1"},
      {"a string", R"("/f/A.ufo")", "error: invalid type: string \"/f/A.ufo\", expected a map at line 1 column 1"},
      {"null", "null", "error: invalid type: null, expected a map at line 1 column 1"},
      {"a number value", "{\"a\": \"/f/A.ufo\",\n \"b\": 1}",
       "error: invalid type: integer `1`, expected a string at line 2 column 7"},
      {"a negative fraction", R"({"a": -1.5e3})",
       "error: invalid type: floating point `-1.5e3`, expected a string "
       "at line 1 column 7"},
      {"a boolean value", R"({"a":false})",
       "error: invalid type: boolean `false`, expected a string at line 1 column 6"},
      {"a null value", R"({"a": null})", "error: invalid type: null, expected a string at line 1 column 7"},
      {"an object value", R"({"a": {"b": "/f/B.ufo"}})",
       "error: invalid type: map, expected a string at line 1 column 7"},
      {"an array value after good ones", "{\"a\": \"/a\", \"b\": \"/b\",\n\"c\":\n  [\"/c\"]}",
       "error: invalid type: sequence, expected a string at line 3 column 3"},
      {"escaped quotes and backslashes do not end a text early", "{\"say \\\"hi\\\"\": \"C:\\\\\",\r\n\"x\": true}",
       "error: invalid type: boolean `true`, expected a string at line 2 column 6"},
      {"the first wrong value in the text is named", R"({"a": 1, "a": "/f/A.ufo"})",
       "error: invalid type: integer `1`, expected a string at line 1 column 7"},
      {"trailing characters", "{\"a\": \"/f/A.ufo\"}\nx",
       "error: syntax error while parsing value - invalid literal; last read: '\"/f/A.ufo\"}<U+000A>x'; expected end "
       "of input at line 2 column 1"},
      {"a second object", "{} {}",
       "error: syntax error while parsing value - unexpected '{'; expected end of input at line 1 column 4"},
      {"a trailing comma", R"({"a": "/f/A.ufo",})",
       "error: syntax error while parsing object key - unexpected '}'; expected string literal at line 1 column 18"},
      {"cut off", "{\"a\": \"/f/A",
       "error: syntax error while parsing value - invalid string: missing closing quote; last read: '\"/f/A' "
       "at line 1 column 12"},
      {"a line feed inside a text is where it stands, not in column 0 of the next line", "{\"a\": \"/f/A\n.ufo\"}",
       "error: syntax error while parsing value - invalid string: control character U+000A (LF) must be escaped to "
       "\\u000A or \\n; last read: '\"/f/A<U+000A>' at line 1 column 12"},
      {"empty file", "",
       "error: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal "
       "at line 1 column 1"},
      {"broken syntax wins over a wrong type before it", R"({"a": 1, oops})",
       "error: syntax error while parsing object key - invalid literal; last read: '1, o'; expected string literal "
       "at line 1 column 10"},
  };
  // One workspace serves every row; each ofstream truncates sources.json before writing, so no row
  // sees what an earlier row left.
  test_support::TempDir workspace;
  for (const auto& row : rows) {
    write_bytes(workspace / "sources.json", row.content);
    // row.what names the failing row, since all rows share one test.
    EXPECT_EQ(outcome(read_sources_json(workspace.path())), row.expected) << row.what;
  }
}

TEST(ReadSourcesJson, WhatCannotBeReadAsAFile) {
  test_support::TempDir scratch;
  fs::create_directories(scratch / "empty");
  // Makes sources.json itself a directory, which the reader must refuse rather than read as an
  // empty file.
  fs::create_directories(scratch / "folder" / "sources.json");
  // A regular file stands where the workspace folder would be, so the path to sources.json runs
  // through a non-directory and the system's ENOTDIR text comes back.
  write_bytes(scratch / "file", "{}");
  fs::create_directories(scratch / "fifo");
  ASSERT_EQ(::mkfifo((scratch / "fifo" / "sources.json").c_str(), 0600), 0);
  fs::create_directories(scratch / "linked");
  write_bytes(scratch / "elsewhere.json", R"({"a": "/f/A.ufo"})");
  // The link points at a regular file elsewhere; the expected entry shows the link is followed.
  fs::create_symlink(scratch / "elsewhere.json", scratch / "linked" / "sources.json");

  // A folder without sources.json and a folder that does not exist both read as zero entries.
  const std::vector<std::pair<fs::path, std::string>> rows = {
      {scratch / "empty", ""},
      {scratch / "missing", ""},
      {scratch / "linked", "a=/f/A.ufo\n"},
      {scratch / "folder", "error: not a regular file"},
      // A workspace that is a file is a broken session, not a missing file.
      {scratch / "file", "error: Not a directory"},
      // Opened without waiting for a writer, then refused.
      {scratch / "fifo", "error: not a regular file"},
  };
  for (const auto& [folder, expected] : rows) EXPECT_EQ(outcome(read_sources_json(folder)), expected) << folder;
}

TEST(ReadSourcesJson, AFileLargerThanTheCapIsRefusedWithoutReadingIt) {
  const std::size_t cap = project_sessions::max_sources_file_size;
  const std::string too_large = "error: sources.json is larger than " + std::to_string(cap) + " bytes";
  test_support::TempDir workspace;
  const fs::path file = workspace / "sources.json";
  const std::string entry = R"({"a": "/f/A.ufo"})";
  // White space makes up the size; JSON allows any amount of it.
  write_bytes(file, entry + std::string(cap - entry.size(), ' '));
  // Exactly cap bytes, the entry plus cap - entry.size() spaces, is still accepted.
  EXPECT_EQ(outcome(read_sources_json(workspace.path())), "a=/f/A.ufo\n");

  // One byte more is refused, so the limit is a size greater than cap.
  write_bytes(file, entry + std::string(cap - entry.size() + 1, ' '));
  EXPECT_EQ(outcome(read_sources_json(workspace.path())), too_large);

  // A terabyte of holes: reading it, or making room for it, would not end.
  constexpr std::uintmax_t terabyte = std::uintmax_t{1} << 40;
  std::error_code grown;
  // Growing the file this way leaves a hole where the file system supports it, so its reported
  // size is a terabyte without storing that much; the error_code overload reports failure instead
  // of throwing.
  fs::resize_file(file, terabyte, grown);
  if (grown) GTEST_SKIP() << "this file system holds no sparse file that large: " << grown.message();
  // The answer matches the one-byte-over case and must come within test time, so the refusal has
  // to come from the reported size alone.
  EXPECT_EQ(outcome(read_sources_json(workspace.path())), too_large);
}

}  // namespace
