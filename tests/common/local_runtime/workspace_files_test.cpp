// What a project run leaves on disk before its first line: sources.json in
// the workspace, and with `create` the project the arguments ask for.

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/temp_dir.hpp"
#include "stand_in_run.hpp"

namespace stand_in_test {
namespace {

std::string content_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// Fixture whose tests share one RuntimeControl, a workspace folder whose "family" path is given to
// every run as its family file, and a fonts folder for project paths; `run` is optional so that
// each case can start a fresh run in the same fixture.
class StandInWorkspace : public ::testing::Test {
 protected:
  // Starts a run and reads its first line, by which time its files are there.
  void announce(const std::string& key, std::vector<std::string> arguments) {
    // emplace first destroys any earlier run, whose destructor kills and reaps it, so the cases of
    // one test never have two runs going at once.
    run.emplace(control, RunSetting{std::move(arguments), workspace / "family"});
    // An ASSERT in a void helper returns only from announce, not from the test; the key says which
    // behaviour's run failed to announce itself.
    ASSERT_TRUE(run->first_line().starts_with("Vanto local prototype: ")) << key;
  }

  // The run was started with --parent-stdin, so closing its input lets it end by itself;
  // exit_status waits at most patience for the 0 expected here.
  void finish() {
    run->close_input();
    EXPECT_EQ(run->exit_status(), 0);
  }

  RuntimeControl control;
  test_support::TempDir workspace;
  test_support::TempDir fonts;  // where projects are made
  std::optional<StandInRun> run;
};

TEST_F(StandInWorkspace, WritesSourcesJsonAsSteeredBeforeItsFirstLine) {
  struct Case {
    const char* name;
    Json behaviour;
    std::optional<std::string> file;  // none: no sources.json
  };
  // The expected file text is masters.dump(2), so the run must write sources with two-space
  // indentation; the array case spells out that same layout by hand.
  const Json masters = {{"Regular", "/fonts/A-Regular.ufo"}, {"Bold", "/fonts/A-Bold.ufo"}};
  const Case cases[] = {
      {"no sources", Json::object(), std::nullopt},
      {"an empty object", {{"sources", Json::object()}}, "{}"},
      {"two masters", {{"sources", masters}}, masters.dump(2)},
      {"an array", {{"sources", Json::array({"/fonts/A.ufo"})}}, "[\n  \"/fonts/A.ufo\"\n]"},
      {"broken text", {{"sources_text", "{\"Regular\": "}}, "{\"Regular\": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case shares one workspace, so a sources.json left by the previous case would otherwise
    // satisfy, or break, the next one's check.
    std::filesystem::remove(workspace / "sources.json");
    // The behaviour is keyed by the project file's name, and the same name is passed as the
    // project path below, which is how this run picks up this case's behaviour.
    const std::string key = std::string(c.name) + ".ufo";
    control.behave(key, c.behaviour);
    announce(key, project_arguments((fonts / key).string(), {"--open-existing"}));
    if (c.file) {
      EXPECT_EQ(content_of(workspace / "sources.json"), *c.file);
      // With exceptions off, Json::parse returns a discarded value instead of throwing, so this
      // checks that only the raw sources_text case gives text that is not valid JSON.
      EXPECT_EQ(Json::parse(*c.file, nullptr, false).is_discarded(), std::string(c.name) == "broken text");
    } else {
      EXPECT_FALSE(std::filesystem::exists(workspace / "sources.json"));
    }
    finish();
  }
}

TEST_F(StandInWorkspace, CreateMakesANewUfoFolder) {
  control.behave("New.ufo", {{"create", true}});
  announce("New.ufo", project_arguments((fonts / "New.ufo").string(), {"--destination", "new", "--charset", "latin"}));
  EXPECT_TRUE(std::filesystem::is_directory(fonts / "New.ufo"));
  finish();
}

// With create and sources together, the run writes a designspace file, a folder for each master
// path, and sources.json; the last is compared parsed, so its formatting does not matter.
TEST_F(StandInWorkspace, CreateMakesANewFamilyFolderWithItsDesignspaceAndMasters) {
  const auto family = fonts / "Sans";
  const Json masters = {{"Regular", (family / "Sans-Regular.ufo").string()},
                        {"Bold", (family / "Sans-Bold.ufo").string()}};
  control.behave("Sans.designspace", {{"create", true}, {"sources", masters}});
  announce("Sans.designspace",
           project_arguments((family / "Sans.designspace").string(), {"--import-file", "/fonts/Sans.ttf"}));
  EXPECT_TRUE(std::filesystem::is_regular_file(family / "Sans.designspace"));
  EXPECT_NE(content_of(family / "Sans.designspace").find("<designspace"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(family / "Sans-Regular.ufo"));
  EXPECT_TRUE(std::filesystem::is_directory(family / "Sans-Bold.ufo"));
  EXPECT_EQ(Json::parse(content_of(workspace / "sources.json")), masters);
  finish();
}

// Same create behaviour as the new-project test, but with --open-existing the path must stay
// absent, so create only acts on new projects.
TEST_F(StandInWorkspace, CreateMakesNothingForAProjectItOpens) {
  control.behave("Old.ufo", {{"create", true}});
  announce("Old.ufo", project_arguments((fonts / "Old.ufo").string(), {"--open-existing"}));
  EXPECT_FALSE(std::filesystem::exists(fonts / "Old.ufo"));
  finish();
}

TEST_F(StandInWorkspace, WithoutCreateTheProjectIsLeftToTheTest) {
  announce("New.ufo", project_arguments((fonts / "New.ufo").string(), {"--destination", "new", "--charset", "latin"}));
  EXPECT_FALSE(std::filesystem::exists(fonts / "New.ufo"));
  finish();
}

}  // namespace
}  // namespace stand_in_test

namespace stand_in_test {
namespace {

// POST /test/save-family on the run's port.
Answer save_family(const std::string& first_line) {
  const auto start = first_line.find("http://");
  const auto port = port_of(first_line.substr(start, first_line.find('\n') - start));
  // No port means no request was made, answered as the default Answer with status -1.
  if (!port) return {};
  httplib::Client client("127.0.0.1", *port);
  client.set_read_timeout(patience);
  auto result = client.Post("/test/save-family", "", "application/json");
  if (!result) return {};
  return {result->status, result->get_header_value("Content-Type"), result->body};
}

// One run serves every case, and the family file is rewritten between requests, so the test
// depends on the run reading that file at each request.
TEST(StandInSaveFamily, MakesTheFolderTheFamilyFileNamesWithItsDesignspace) {
  RuntimeControl control;
  test_support::TempDir workspace;
  test_support::TempDir fonts;
  const std::filesystem::path folder = fonts.path() / "Sans Family";
  StandInRun run(control, RunSetting{project_arguments((fonts.path() / "Sans.ufo").string()), workspace / "family"});
  const std::string line = run.first_line();
  ASSERT_TRUE(line.starts_with("Vanto local prototype: ")) << line;

  struct Case {
    const char* what;
    std::optional<std::string> family;  // none: no family file
    int status;
  };
  // The one success comes last, so no failing case can find the Sans Family folder already made,
  // and the checks after the loop see what that success left.
  const Case cases[] = {
      {"no family file", std::nullopt, 500},
      {"a folder whose parent is missing", (fonts.path() / "missing" / "Fam").string(), 500},
      {"an existing folder", fonts.path().string(), 500},
      {"a new folder", folder.string(), 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(workspace / "family");
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the request is sent.
    if (c.family) std::ofstream(workspace / "family", std::ios::binary) << *c.family;
    EXPECT_EQ(save_family(line).status, c.status);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Sans Family.designspace"));
  // The failing case with a missing parent must not have created that parent on the way.
  EXPECT_FALSE(std::filesystem::exists(fonts.path() / "missing"));
  // Each POST is recorded, failures included, so there is one request record per case and the last
  // one belongs to the successful new-folder case.
  const auto requests = control.records({.event = "request"});
  ASSERT_EQ(requests.size(), std::size(cases));
  EXPECT_EQ(requests.back()["save_family"]["folder"], folder.string());
}

}  // namespace
}  // namespace stand_in_test
