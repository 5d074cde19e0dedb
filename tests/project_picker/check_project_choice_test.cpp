/*
 * Tests check_project_choice, which maps a picked path to a list of project candidates or an error
 * text. A UFO folder or a Designspace file answers itself, another folder answers the Designspace
 * files directly inside it, and anything else gets one of two fixed messages. Each table case
 * builds files in a fresh TempDir and compares outcome(), which flattens the result into text
 * relative to that root. The later tests check that candidates keep the folder's listing order,
 * and that a folder which cannot be opened passes the system's error text through; they run in a
 * confined child or a child without file descriptors, so they hold whoever runs them.
 */
#include "project_picker/check_project_choice.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/confined_run.hpp"
#include "common/private_mounts.hpp"
#include "common/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using project_picker::check_project_choice;

constexpr const char* not_a_project = "Choose a UFO, a Designspace, or its project folder.";
constexpr const char* no_designspace =
    "This folder contains no Designspace. Choose a UFO or the folder containing the .designspace file.";

// Creates any missing parent folders, then a small file, so one call builds a nested layout.
void write_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "<designspace/>";
}

// The outcome as one text to compare: the candidates relative to `root`, one
// per line, or "error: <text>".
std::string outcome(const support::Result<std::vector<fs::path>>& checked, const fs::path& root) {
  if (!checked) return "error: " + checked.error();
  std::string text;
  // Paths stay as native bytes, so names that are not UTF-8 compare exactly.
  for (const auto& candidate : *checked) text += candidate.lexically_relative(root).native() + "\n";
  return text;
}

struct Case {
  const char* what;
  std::function<void(const fs::path& root)> build;
  const char* picked;    // under the root
  std::string expected;  // as outcome() writes it
};

std::string error(const char* text) { return std::string("error: ") + text; }

TEST(CheckProjectChoice, AnswersWhatAPickedPathStandsFor) {
  // Each case holds what is checked, how to build the files, the pick relative to the root and the
  // expected outcome text.
  const std::vector<Case> cases = {
      {"a UFO folder is itself, unlisted (its Designspace files are not looked at)",
       [](const fs::path& root) {
         // Extension matching ignores case, and a UFO folder answers itself without being
         // searched.
         write_file(root / "Family.UFO" / "A.designspace");
         write_file(root / "Family.UFO" / "B.designspace");
       },
       "Family.UFO", "Family.UFO\n"},
      {"a regular file named .ufo is no project", [](const fs::path& root) { write_file(root / "Family.ufo"); },
       "Family.ufo", error(not_a_project)},
      {"a Designspace file is itself", [](const fs::path& root) { write_file(root / "Book.DesignSpace"); },
       "Book.DesignSpace", "Book.DesignSpace\n"},
      {"a folder named .designspace is listed like any folder",
       [](const fs::path& root) { write_file(root / "x.designspace" / "Inner.designspace"); }, "x.designspace",
       "x.designspace/Inner.designspace\n"},
      {"one Designspace among other files, its extension in capitals",
       [](const fs::path& root) {
         // Only A.DESIGNSPACE counts: "designspace" has no extension, ".designspace" is a hidden
         // name and ".bak" is the last extension.
         write_file(root / "fam" / "A.DESIGNSPACE");
         write_file(root / "fam" / "notes.txt");
         write_file(root / "fam" / "designspace");
         write_file(root / "fam" / ".designspace");  // a hidden name: no extension at all
         write_file(root / "fam" / "A.designspace.bak");
       },
       "fam", "fam/A.DESIGNSPACE\n"},
      {"Designspace files only in sub-folders",
       [](const fs::path& root) {
         // Only direct children are searched, so a Designspace file one level down is not found.
         write_file(root / "fam" / "masters" / "A.designspace");
         write_file(root / "fam" / "notes.txt");
       },
       "fam", error(no_designspace)},
      {"only a sub-folder named .designspace",
       [](const fs::path& root) { fs::create_directories(root / "fam" / "B.designspace"); }, "fam",
       error(no_designspace)},
      {"an empty folder", [](const fs::path& root) { fs::create_directories(root / "empty"); }, "empty",
       error(no_designspace)},
      {"a folder whose only dot leads its name has no extension, so it is listed",
       [](const fs::path& root) { fs::create_directories(root / ".ufo"); }, ".ufo", error(no_designspace)},
      {"a missing path (a folder deleted after it was picked)", [](const fs::path&) {}, "Gone.ufo",
       error(not_a_project)},
      {"a file of another kind", [](const fs::path& root) { write_file(root / "A.glyphs"); }, "A.glyphs",
       error(not_a_project)},
      {"a link to a UFO folder is followed and answered as the link",
       [](const fs::path& root) {
         fs::create_directories(root / "real" / "Real.ufo");
         // The answer is the link's own path, not the folder it points to.
         fs::create_directory_symlink(root / "real" / "Real.ufo", root / "Link.ufo");
       },
       "Link.ufo", "Link.ufo\n"},
      {"a picked link to a Designspace file",
       [](const fs::path& root) {
         write_file(root / "real.txt");
         // The link's name decides; the target's name is irrelevant.
         fs::create_symlink(root / "real.txt", root / "Pick.designspace");
       },
       "Pick.designspace", "Pick.designspace\n"},
      {"a link named .designspace to a regular file is kept, a dangling one skipped",
       [](const fs::path& root) {
         write_file(root / "target.txt");
         fs::create_directories(root / "fam");
         fs::create_symlink(root / "target.txt", root / "fam" / "x.designspace");
         // x.designspace resolves to a regular file and is kept; y.designspace points nowhere and
         // is skipped.
         fs::create_symlink(root / "nowhere", root / "fam" / "y.designspace");
       },
       "fam", "fam/x.designspace\n"},
      {"a link to a folder named .designspace is no Designspace",
       [](const fs::path& root) {
         fs::create_directories(root / "elsewhere");
         fs::create_directories(root / "fam");
         // A link that resolves to a folder is not counted, even with the extension.
         fs::create_directory_symlink(root / "elsewhere", root / "fam" / "z.designspace");
       },
       "fam", error(no_designspace)},
      {"names that are not UTF-8 pass through as bytes",
       [](const fs::path& root) { write_file(root / "\xFF fam" / "\xFF.designspace"); }, "\xFF fam",
       "\xFF fam/\xFF.designspace\n"},
      {"a UFO folder whose name is not UTF-8",
       [](const fs::path& root) { fs::create_directories(root / "Fam\xFF.ufo"); }, "Fam\xFF.ufo", "Fam\xFF.ufo\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh TempDir per case keeps each case's files out of the others.
    test_support::TempDir root;
    c.build(root.path());
    EXPECT_EQ(outcome(check_project_choice(root / c.picked), root.path()), c.expected);
  }
}

TEST(CheckProjectChoice, SeveralDesignspaceFilesComeInTheOrderTheFolderListsThem) {
  test_support::TempDir root;
  const fs::path family = root / "family";
  // Created out of alphabetical order, among names that are no Designspace.
  for (const char* name : {"m.designspace", "c.designspace", "x.DESIGNSPACE", "a.designspace", "q.designspace", "b.txt",
                           "k.designspace", "e.designspace", "z.ufo", "g.designspace"}) {
    write_file(family / name);
  }
  std::vector<fs::path> listed;
  // The expected order comes from the same kind of directory iterator, without the two names that
  // are no Designspace.
  for (const auto& entry : fs::directory_iterator(family)) {
    if (entry.path().extension() != ".txt" && entry.path().extension() != ".ufo") listed.push_back(entry.path());
  }
  auto sorted = listed;
  std::sort(sorted.begin(), sorted.end());
  // If the file system already lists in name order, this test cannot tell listing order from
  // sorting, so it fails here.
  ASSERT_NE(listed, sorted) << "this file system lists in name order, so the order cannot be told from a sort";

  auto checked = check_project_choice(family);
  ASSERT_TRUE(checked.has_value()) << checked.error();
  EXPECT_EQ(*checked, listed);
}

// Permission bits do not stop root, and CI runs as root: the check runs in a
// child process whose capabilities no longer reach the folder, so the bits
// stop it whoever runs it.
TEST(CheckProjectChoice, AFolderThatCannotBeOpenedAnswersTheSystemsText) {
  test_support::TempDir root;
  const fs::path locked = root / "locked";
  write_file(locked / "A.designspace");
  // Mode 0 removes every permission bit from the folder.
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  const auto run = test_support::run_confined(test_support::give_up_privileges_over_files, [&]() -> support::Status {
    const std::string answer = outcome(check_project_choice(locked), root.path());
    // The system's text alone must come back, prefixed only by outcome().
    if (answer != "error: Permission denied") return support::fail("answered " + answer);
    return support::ok();
  });
  ::chmod(locked.c_str(), 0755);
  // Some kernels refuse the user namespace the confinement needs; the test is skipped then rather
  // than failed.
  if (run.refused) GTEST_SKIP() << "the kernel refused a user namespace: " << run.text;
  EXPECT_TRUE(run.passed) << run.text;
}

// With no file descriptor left, opening the folder fails for any user, root
// included. Limits are per process: this runs in a child, whose exit status
// is 0 when the system's text was the answer.
int check_without_file_descriptors(const fs::path& folder) {
  // Zero soft and hard limits, so opening the folder needs a descriptor the process cannot get;
  // exit code 2 marks a failed setrlimit.
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_NOFILE, &none) != 0) return 2;
  auto checked = check_project_choice(folder);
  if (checked.has_value()) {
    std::fputs("the folder was listed\n", stderr);
    return 1;
  }
  // The text must match the system's message exactly.
  if (checked.error() != "Too many open files") {
    std::fprintf(stderr, "unexpected error: %s\n", checked.error().c_str());
    return 1;
  }
  return 0;
}

TEST(CheckProjectChoice, AFolderThatCannotBeListedAnswersTheSystemsTextForAnyUser) {
  test_support::TempDir root;
  write_file(root / "family" / "A.designspace");
  // EXPECT_EXIT runs this in a child, so the limit never reaches the test process; _Exit returns
  // the code without running exit handlers, and the empty pattern accepts any stderr.
  EXPECT_EXIT(std::_Exit(check_without_file_descriptors(root / "family")), ::testing::ExitedWithCode(0), "");
}

}  // namespace
