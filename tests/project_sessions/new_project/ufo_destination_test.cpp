/*
 * Tests check_ufo_destination against real entries in a scratch folder, checking the canonical
 * path it answers or its refusal. A UFO path must be absolute and end in a .ufo extension of any
 * case. An existing folder, or a link to one, resolves as a whole; a new name keeps its own name
 * under a canonical parent; and a file or FIFO there is refused. A Designspace path must name an
 * existing regular file, or a link to one, and gives the link's target.
 */
#include "project_sessions/new_project/ufo_destination.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions::check_ufo_destination;

// Folds the result into one text, so each row is checked with a single EXPECT_EQ.
std::string outcome(const support::Result<fs::path>& checked) {
  return checked ? checked->string() : "error: " + checked.error();
}

// The content does not matter; these rows need only a regular file to exist.
void write_file(const fs::path& path) { std::ofstream(path) << "x"; }

struct Row {
  const char* what;
  std::string project;
  std::string expected;
};

TEST(CheckUfoDestination, AcceptsUfoPathsAndDesignspaceFilesInCanonicalForm) {
  test_support::TempDir scratch;
  // The temporary folder may itself lie behind a link; answers are canonical.
  const fs::path s = fs::canonical(scratch.path());
  fs::create_directories(s / "Existing.ufo");
  fs::create_directories(s / "real");
  fs::create_directories(s / "sub");
  fs::create_directories(s / "Folder.designspace");
  write_file(s / "Family.designspace");
  write_file(s / "Upper.DesignSpace");
  write_file(s / "File.ufo");
  write_file(s / "notes.txt");
  fs::create_directory_symlink(s / "Existing.ufo", s / "Linked.ufo");
  fs::create_directory_symlink(s / "Nowhere.ufo", s / "Broken.ufo");
  fs::create_directory_symlink(s / "real", s / "via");
  fs::create_symlink(s / "Family.designspace", s / "Alias.designspace");
  // The FIFOs show that any non-folder counts as a file at a UFO path, and that a Designspace must
  // be a regular file.
  ASSERT_EQ(::mkfifo((s / "Pipe.ufo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((s / "Pipe.designspace").c_str(), 0600), 0);

  const std::string refused = std::string("error: ") + project_sessions::absolute_ufo_path_text;
  const std::string file_there = std::string("error: ") + project_sessions::file_at_ufo_path_text;
  // Expected paths are built from the canonical scratch folder, so they match the answers byte for
  // byte.
  const std::string p = s.string();
  // The NUL row passes the length 12 so the embedded NUL and the bytes after it are kept.
  // "C:\\Fonts\\A.ufo" has no leading separator and so is relative on POSIX.
  const std::vector<Row> rows = {
      {"a new UFO", p + "/New.ufo", p + "/New.ufo"},
      {"the extension in capitals", p + "/Book.UFO", p + "/Book.UFO"},
      {"\".ufo\" alone has no extension", p + "/.ufo", refused},
      {"another extension", p + "/notes.txt", refused},
      {"no extension", p + "/Book", refused},
      {"an existing UFO folder", p + "/Existing.ufo", p + "/Existing.ufo"},
      {"a trailing separator after an existing UFO", p + "/Existing.ufo/", p + "/Existing.ufo"},
      {"trailing separators after a new UFO", p + "/New.ufo//", p + "/New.ufo"},
      {"the parent is tidied and resolved", p + "/sub/../via/New.ufo", p + "/real/New.ufo"},
      {"an existing UFO folder is resolved as a whole", p + "/via/../Existing.ufo", p + "/Existing.ufo"},
      {"a link to a folder gives its target", p + "/Linked.ufo", p + "/Existing.ufo"},
      {"a broken link is a UFO to make, under the link's name", p + "/Broken.ufo", p + "/Broken.ufo"},
      {"a file at a UFO path", p + "/File.ufo", file_there},
      {"a FIFO at a UFO path", p + "/Pipe.ufo", file_there},
      {"a Designspace file", p + "/Family.designspace", p + "/Family.designspace"},
      {"a Designspace extension in mixed case", p + "/Upper.DesignSpace", p + "/Upper.DesignSpace"},
      {"a link to a Designspace file gives its target", p + "/Alias.designspace", p + "/Family.designspace"},
      {"a Designspace path naming nothing", p + "/None.designspace", refused},
      {"a Designspace path naming a folder", p + "/Folder.designspace", refused},
      {"a Designspace path naming a FIFO", p + "/Pipe.designspace", refused},
      {"a parent that does not exist", p + "/missing/New.ufo", "error: No such file or directory"},
      // Canonicalising is the parent's only test, and a file passes it.
      {"a file where the parent folder should be", p + "/notes.txt/New.ufo", p + "/notes.txt/New.ufo"},
      {"a missing folder above a file", p + "/missing/notes.txt/New.ufo", "error: No such file or directory"},
      {"a NUL byte in the parent", p + std::string("/a\0b/New.ufo", 12), "error: Invalid argument"},
      {"a relative UFO path", "New.ufo", refused},
      {"a relative path to an existing Designspace", fs::relative(s / "Family.designspace").string(), refused},
      {"a Windows path is relative here", "C:\\Fonts\\A.ufo", refused},
      {"the root", "/", refused},
      {"empty", "", refused},
  };
  for (const auto& row : rows) EXPECT_EQ(outcome(check_ufo_destination(row.project)), row.expected) << row.what;
}

}  // namespace
