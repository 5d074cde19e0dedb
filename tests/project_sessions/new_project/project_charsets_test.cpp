// project_charsets as a launcher page calls it, through the real dispatcher,
// on real runtime folders: a link named vanto-local to the stand-in with
// _internal/charsets beside it.

#include "project_sessions/new_project/project_charsets.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/local_runtime/runtime_folders.hpp"
#include "common/temp_dir.hpp"
#include "launcher_shell.hpp"
#include "project_sessions/new_project/charsets.hpp"
#include "project_sessions/runtime/local_runtime_path.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions_test::LauncherShell;
using support::Json;

// fill compares its meta text with this by content, not by address, so a case holding it in a
// std::string still means that no meta.json is written.
constexpr const char* no_meta = "\x01";  // as the meta text: no meta.json at all

// Binary mode writes the bytes exactly as given. ASSERT_TRUE in a void helper ends only this
// helper on failure, so the calling test carries on.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

// One application for all cases: the folder is filled anew before each call,
// and each call must read it again.
class ProjectCharsets : public ::testing::Test {
 protected:
  // The members are built before this runs, so the runtime folder exists and the environment
  // variable already points at it when the application starts.
  void SetUp() override { ASSERT_TRUE(shell_.start()); }

  // Empties the character-set folder, then writes meta.json (unless no_meta)
  // and an empty file for each name.
  void fill(const std::string& meta, const std::vector<std::string>& names) {
    // Removes each entry rather than the folder itself, so the charsets folder that location_
    // names keeps existing; remove_all also clears any sub-folder left in it.
    for (const auto& entry : fs::directory_iterator(location_.charsets)) fs::remove_all(entry.path());
    // Only no_meta leaves meta.json unwritten; an empty meta string still writes an empty
    // meta.json.
    if (meta != no_meta) write_file(location_.charsets / "meta.json", meta);
    // The set files stay empty, because the answers checked here depend only on their names.
    for (const auto& name : names) write_file(location_.charsets / name, "");
  }

  // The call goes through the real dispatcher and comes back as one text: JSON of [id, title]
  // pairs, or "error: " and the refusal.
  std::string charsets(const framework::Label& caller = "launcher") { return shell_.call(caller, "project_charsets"); }

  // The character-set files in the order the folder lists them.
  std::vector<std::string> listed_tsv_files() const {
    // Keeps only names ending in ".tsv", in directory_iterator order, which is unspecified;
    // EqualTitlesKeepTheListingsOrder compares the answer against this order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(location_.charsets)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".tsv")) names.push_back(name);
    }
    return names;
  }

  // Members initialise in declaration order, so the scratch folder is made first and removed last,
  // after the shell has ended.
  test_support::TempDir scratch_;
  // Gives the runtime link and the charsets folder beside it; shell_ reads location_.runtime, so
  // this member must stay declared above it.
  const test_support::local_runtime::RuntimeLocation location_ =
      test_support::local_runtime::make_runtime_folder(scratch_ / "runtime");
  // The local runtime variable is set to the link's path as the shell is built, before SetUp
  // starts it.
  LauncherShell shell_{{{project_sessions::local_runtime_variable, location_.runtime.string()}}};
};

TEST_F(ProjectCharsets, ListsTsvEntriesByTitleFromMetaJson) {
  struct Case {
    const char* what;
    std::string meta;
    std::vector<std::string> names;
    std::string answer;
  };
  // The id is the file name without ".tsv", and a title is used only when it is a string under an
  // object member of a top-level object; otherwise the id stands in. Sorting is by title bytes:
  // "Zeta" (Z is 0x5A) comes before "alp" (a is 0x61), "alp" before "alpha" as its prefix, and
  // "Écu" before "ß". In the extension row ".tsv" is not listed, "..tsv" gives the id ".", and "."
  // (0x2E) sorts before "b.c".
  const Case cases[] = {
      {"an empty meta object: the ids stand in",
       "{}",
       {"latin.tsv", "greek.tsv"},
       R"([["greek","greek"],["latin","latin"]])"},
      {"titles from meta.json, other members ignored",
       R"({"latin": {"title": "Latin", "size": 3}, "greek": {"title": "Greek"}})",
       {"latin.tsv", "greek.tsv"},
       R"([["greek","Greek"],["latin","Latin"]])"},
      {"meta.json an array", R"([{"title": "Latin"}])", {"latin.tsv"}, R"([["latin","latin"]])"},
      {"a numeric title", R"({"latin": {"title": 5}})", {"latin.tsv"}, R"([["latin","latin"]])"},
      {"an id whose value is no object", R"({"latin": "Latin"})", {"latin.tsv"}, R"([["latin","latin"]])"},
      {"an id named twice: its last value",
       R"({"latin": {"title": "A"}, "latin": {"title": "B"}})",
       {"latin.tsv"},
       R"([["latin","B"]])"},
      {"a title named twice: its last value",
       R"({"latin": {"title": "A", "title": 2}})",
       {"latin.tsv"},
       R"([["latin","latin"]])"},
      {"white space around meta.json", " \n{\"latin\": {\"title\": \"L\"}}\n\t", {"latin.tsv"}, R"([["latin","L"]])"},
      {"only a lower-case tsv extension counts",
       "{}",
       {"LATIN.TSV", "latin.Tsv", "latin.txt", ".tsv", "latin.tsv.bak", "latin", "b.c.tsv", "..tsv"},
       R"([[".","."],["b.c","b.c"]])"},
      // "É" is C3 89 and "ß" C3 9F: both after every ASCII letter.
      {"titles by UTF-8 bytes",
       R"({"a": {"title": "alpha"}, "z": {"title": "Zeta"}, "e": {"title": "Écu"},
          "p": {"title": "alp"}})",
       {"ß.tsv", "a.tsv", "e.tsv", "z.tsv", "p.tsv"},
       R"([["z","Zeta"],["p","alp"],["a","alpha"],["e","Écu"],["ß","ß"]])"},
      {"no character-set files", "{}", {"meta.txt", "notes"}, "[]"},
      {"an empty folder but for meta.json", "{}", {}, "[]"},
      {"without meta.json, even with sets", no_meta, {"latin.tsv"}, "error: No such file or directory"},
      {"a broken meta.json",
       "{\"a\": 1,\n  oops}",
       {"latin.tsv"},
       "error: syntax error while parsing object key - invalid literal; last read: '1,<U+000A>  o'; expected string "
       "literal at line 2 column 3"},
      {"something after the value",
       "{} x",
       {"latin.tsv"},
       "error: syntax error while parsing value - invalid literal; last read: '{} x'; expected end of input at line 1 "
       "column 4"},
      {"an id that is not UTF-8", "{}", {"latin.tsv", "\xff.tsv"}, "error: Invalid charset name"},
  };
  // SCOPED_TRACE tags any failure with the case's text. One shell answers every case in turn.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fill(c.meta, c.names);
    EXPECT_EQ(charsets(), c.answer);
  }
}

// A directory named greek.tsv is listed like a set file: only its name is looked at, not what kind
// of entry it is.
TEST_F(ProjectCharsets, AFolderNamedLikeASetCounts) {
  fill("{}", {"latin.tsv"});
  fs::create_directory(location_.charsets / "greek.tsv");
  EXPECT_EQ(charsets(), R"([["greek","greek"],["latin","latin"]])");
}

TEST_F(ProjectCharsets, EqualTitlesKeepTheListingsOrder) {
  std::vector<std::string> names;
  Json meta = Json::object();
  // Enough of them that a sort which is not stable moves some.
  for (int number = 10; number < 50; ++number) {
    const std::string id = "set" + std::to_string(number);
    names.push_back(id + ".tsv");
    meta[id] = {{"title", "Same"}};
  }
  fill(meta.dump(), names);
  const auto listed = listed_tsv_files();
  // If the folder happened to list in name order, a sort by id would pass as well, and the test
  // could not tell the two apart.
  ASSERT_FALSE(std::ranges::is_sorted(listed)) << "the listing is in name order: this case would show nothing";

  Json expected = Json::array();
  for (const auto& name : listed) {
    // Drops the four bytes of ".tsv", so "set10.tsv" becomes "set10".
    const std::string id = name.substr(0, name.size() - 4);
    expected.push_back({id, "Same"});
  }
  // Equal titles must keep the directory's own order, as a stable sort by title would.
  EXPECT_EQ(charsets(), expected.dump());
}

TEST_F(ProjectCharsets, AMetaJsonThatIsNoRegularFileIsRefusedWithoutWaiting) {
  fill(no_meta, {"latin.tsv"});
  // Opened as a plain file, a FIFO without a writer would block the UI thread.
  ASSERT_EQ(::mkfifo((location_.charsets / "meta.json").c_str(), 0600), 0);
  EXPECT_EQ(charsets(), "error: not a regular file");
}

TEST_F(ProjectCharsets, AMetaJsonBeyondTheLimitIsRefusedWholeAndOneAtTheLimitIsRead) {
  // Padded with a member the titles do not need, to exactly `size` bytes.
  const auto meta_of_size = [](std::size_t size) {
    const std::string frame = R"({"latin": {"title": "Latin", "notes": ""}})";
    std::string meta = frame;
    // The insert goes three bytes from the end, just before the closing quote of "notes", so the
    // n's land inside that string. The frame is 42 bytes, so size 50 adds 8 n's; a size under 42
    // would wrap the unsigned count.
    meta.insert(frame.size() - 3, size - frame.size(), 'n');
    return meta;
  };
  // The limit is taken from the code under test, so the boundary stays exact: exactly limit bytes
  // are read, and one byte more refuses the whole file with no titles.
  const std::size_t limit = project_sessions::charset_meta_limit;
  fill(meta_of_size(limit), {"latin.tsv"});
  EXPECT_EQ(charsets(), R"([["latin","Latin"]])");
  fill(meta_of_size(limit + 1), {"latin.tsv"});
  EXPECT_EQ(charsets(), "error: larger than " + std::to_string(limit) + " bytes");
}

TEST_F(ProjectCharsets, OnlyLauncherPagesMayAsk) {
  fill("{}", {"latin.tsv"});
  // "launcher-3" is a launcher page as well as "launcher"; editor, cloud and other pages are
  // refused.
  EXPECT_EQ(charsets("launcher-3"), R"([["latin","latin"]])");
  for (const char* caller : {"editor-1", "cloud-abc", "tool"}) {
    SCOPED_TRACE(caller);
    EXPECT_EQ(charsets(caller), "error: Launcher required");
  }
}

// No fixture here: each case starts its own shell, because the runtime variable has to be set
// before a start.
TEST(ProjectCharsetsRuntimeFolder, IsTheFolderOfThePathAsGivenAndAPathWithoutOneIsRefused) {
  test_support::TempDir scratch;
  const auto location = test_support::local_runtime::make_runtime_folder(scratch / "runtime");
  write_file(location.charsets / "meta.json", "{}");
  write_file(location.charsets / "latin.tsv", "");
  struct Case {
    const char* what;
    std::optional<std::string> runtime;
    std::string answer;
  };
  const Case cases[] = {
      {"the link to the runtime", location.runtime.string(), R"([["latin","latin"]])"},
      {"a trailing separator", location.runtime.string() + "/", R"([["latin","latin"]])"},
      // The link's target lies elsewhere, with no sets beside it.
      {"the runtime itself", test_support::local_runtime::stand_in_program().string(),
       "error: No such file or directory"},
      {"empty", "", "error: Missing runtime directory"},
      {"a root", "/", "error: Missing runtime directory"},
      // The tests run in a build folder, which holds no _internal folder.
      {"a bare name", "vanto-local", "error: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh shell per case; the variable is set as it is built and restored when it goes out of
    // scope at the end of the iteration.
    LauncherShell shell({{project_sessions::local_runtime_variable, c.runtime}});
    ASSERT_TRUE(shell.start());
    EXPECT_EQ(shell.call("launcher", "project_charsets"), c.answer);
  }
}

}  // namespace
