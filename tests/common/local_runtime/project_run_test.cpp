// A project run as the shell meets it: the first line with the address, the
// server behind it, the records, and the end when its input closes.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <string>

#include "common/local_runtime/runtime_folders.hpp"
#include "common/temp_dir.hpp"
#include "stand_in_run.hpp"

namespace stand_in_test {
namespace {

// Every default first line is this prefix, then the address, then one newline. announced_port cuts
// off both ends before reading the port.
constexpr const char* announce_prefix = "Vanto local prototype: ";

// Each test gets a fresh control and a temporary workspace. The control's queries select records
// by event and key.
class StandInProjectRun : public ::testing::Test {
 protected:
  // The project sits beside the workspace folder, and its file name is the key that the tests set
  // behaviours for and select records by. The family file is workspace/family, which no test
  // creates unless it means to.
  RunSetting project(const std::string& name, std::vector<std::string> options = {}) {
    return {project_arguments((workspace.path().parent_path() / name).string(), std::move(options)),
            workspace / "family"};
  }

  // The port the first line announces, checked to be the default line.
  static std::optional<int> announced_port(StandInRun& run) {
    const std::string line = run.first_line();
    EXPECT_TRUE(line.starts_with(announce_prefix) && line.ends_with("\n")) << line;
    // EXPECT reports the failure, and returning nullopt lets the caller ASSERT and stop.
    if (!line.starts_with(announce_prefix) || !line.ends_with("\n")) return std::nullopt;
    auto port = port_of(line.substr(std::string_view(announce_prefix).size(),
                                    line.size() - std::string_view(announce_prefix).size() - 1));
    EXPECT_TRUE(port) << line;
    return port;
  }

  RuntimeControl control;
  test_support::TempDir workspace;
};

TEST_F(StandInProjectRun, AnnouncesALoopbackAddressServesTheHomePageAndEndsWhenItsInputCloses) {
  StandInRun run(control, project("Book.ufo"));
  auto port = announced_port(run);
  ASSERT_TRUE(port);

  const Answer home = get(*port, "/");
  EXPECT_EQ(home.status, 200);
  EXPECT_TRUE(home.content_type.starts_with("text/html")) << home.content_type;
  EXPECT_NE(home.body.find("<html"), std::string::npos) << home.body;

  // The request record carries the run's pid, which ties it to this process.
  auto request = control.wait_for({.event = "request", .key = "Book.ufo"});
  ASSERT_TRUE(request);
  EXPECT_EQ((*request)["method"], "GET");
  EXPECT_EQ((*request)["path"], "/");
  EXPECT_EQ((*request)["pid"], run.pid());

  // These are 30 bytes. The stdin_eof record below counts what the run read before its input
  // ended.
  run.write_input("anything the shell might send\n");
  run.close_input();
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_EQ(run.rest_of_output(), "") << "nothing after the first line unless steered";

  auto eof = control.records({.event = "stdin_eof", .key = "Book.ufo"});
  ASSERT_EQ(eof.size(), 1u);
  EXPECT_EQ(eof[0]["bytes"], 30);
  auto exit = control.records({.event = "exit", .key = "Book.ufo"});
  ASSERT_EQ(exit.size(), 1u);
  EXPECT_EQ(exit[0]["code"], 0);
  EXPECT_EQ(exit[0]["reason"], "stdin_eof");
}

TEST_F(StandInProjectRun, ServesTheTestsOwnHomePageWithItsStatusWhenSteered) {
  const std::string page = "<!doctype html><title>Own</title><script>window.steered = true;</script>";
  struct Case {
    const char* key;
    Json behaviour;
    int status;
    bool own_page;
  };
  // home_status alone keeps the default page with the given status. home_page alone answers 200.
  // Both together give the own page with 500.
  const std::vector<Case> cases = {
      {"Own.ufo", {{"home_page", page}}, 200, true},
      {"Missing.ufo", {{"home_status", 404}}, 404, false},
      {"Both.ufo", {{"home_page", page}, {"home_status", 500}}, 500, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Set before the run starts, under the key the run records with.
    control.behave(c.key, c.behaviour);
    StandInRun run(control, project(c.key));
    auto port = announced_port(run);
    ASSERT_TRUE(port);
    const Answer home = get(*port, "/");
    EXPECT_EQ(home.status, c.status);
    EXPECT_TRUE(home.content_type.starts_with("text/html")) << home.content_type;
    if (c.own_page) {
      EXPECT_EQ(home.body, page);
    } else {
      EXPECT_NE(home.body.find("<html"), std::string::npos) << home.body;
    }
    run.close_input();
    EXPECT_EQ(run.exit_status(), 0);
  }
}

// GET /stand-in/project names the project and a few entries of its folder,
// for an editor page to show what came through the shell.
TEST_F(StandInProjectRun, NamesItsProjectAndTheFirstEntriesOfItsFolder) {
  const std::filesystem::path projects = workspace / "projects";
  const std::filesystem::path ufo = projects / "Book.ufo";
  std::filesystem::create_directories(ufo / "glyphs");
  // Thirteen files, f10 to f22, beside a glyphs folder.
  for (int n = 0; n < 13; ++n) std::ofstream(ufo / ("f" + std::to_string(10 + n) + ".plist")) << "";
  std::filesystem::create_directories(projects / "Family");
  std::ofstream(projects / "Family" / "Family.designspace") << "";
  std::filesystem::create_directories(projects / "Family" / "Family-Regular.ufo");

  // The first 12 entries by name. f22.plist and glyphs/ sort after f21.plist and are left out,
  // which shows both the order and the cap.
  const std::vector<std::string> ufo_files = {"f10.plist", "f11.plist", "f12.plist", "f13.plist",
                                              "f14.plist", "f15.plist", "f16.plist", "f17.plist",
                                              "f18.plist", "f19.plist", "f20.plist", "f21.plist"};
  struct Case {
    std::filesystem::path project;
    Json expected;
  };
  // Folders are listed with a trailing slash. A project whose folder is missing still names
  // itself, with no files.
  const Case cases[] = {
      {ufo, {{"name", "Book.ufo"}, {"files", ufo_files}}},
      {projects / "Family" / "Family.designspace",
       {{"name", "Family.designspace"}, {"files", {"Family-Regular.ufo/", "Family.designspace"}}}},
      {projects / "Missing" / "New.ufo", {{"name", "New.ufo"}, {"files", Json::array()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project.string());
    StandInRun run(control, {project_arguments(c.project.string()), workspace / "family"});
    auto port = announced_port(run);
    ASSERT_TRUE(port);
    const Answer answer = get(*port, "/stand-in/project");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.content_type, "application/json");
    // Parsing with exceptions off gives a discarded value on bad JSON, which then fails the
    // comparison.
    EXPECT_EQ(Json::parse(answer.body, nullptr, false), c.expected) << answer.body;
    run.close_input();
    EXPECT_EQ(run.exit_status(), 0);
  }
}

TEST_F(StandInProjectRun, RecordsWhatItWasGivenWhenItStarts) {
  // "latin basic" must arrive as one argument, and the project name holds a space too.
  const std::vector<std::string> options = {"--destination", "new", "--charset", "latin basic"};
  StandInRun run(control, project("New Book.ufo", options));
  ASSERT_TRUE(announced_port(run));

  auto start = control.records({.event = "start", .key = "New Book.ufo"});
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0]["program"], test_support::local_runtime::stand_in_program().string());
  // argv is compared whole, without argument zero.
  EXPECT_EQ(start[0]["argv"], Json(project("New Book.ufo", options).arguments));
  EXPECT_EQ(start[0]["family_destination"], (workspace / "family").string());
  EXPECT_EQ(start[0]["family_folder_exists"], true);
  // The family file's folder is the workspace, which exists. The file itself is never made in this
  // test.
  EXPECT_EQ(start[0]["family_file_exists"], false);
  EXPECT_EQ(start[0]["stdin_kind"], "pipe");
  EXPECT_TRUE(start[0]["stdin"].get<std::string>().starts_with("pipe:")) << start[0].dump();
  EXPECT_EQ(start[0]["working_folder"], std::filesystem::current_path().string());
  EXPECT_EQ(start[0]["behaviour_file"], nullptr);
}

TEST_F(StandInProjectRun, RecordsWhetherTheFamilyFileAndItsFolderExist) {
  struct Case {
    const char* name;
    std::filesystem::path family;
    bool make_family_file;
    bool folder_exists;
    bool file_exists;
  };
  const Case cases[] = {
      {"workspace without a family file", workspace / "family", false, true, false},
      {"workspace with a family file", workspace / "family", true, true, true},
      {"no workspace folder", workspace / "gone" / "family", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.make_family_file) std::ofstream(c.family) << "/some/folder";
    const std::string key = std::string(c.name) + ".ufo";
    // Each case has its own key, so the wait finds that case's start record.
    StandInRun run(control, {project_arguments((workspace / key).string()), c.family});
    auto start = control.wait_for({.event = "start", .key = key});
    ASSERT_TRUE(start);
    EXPECT_EQ((*start)["family_folder_exists"], c.folder_exists);
    EXPECT_EQ((*start)["family_file_exists"], c.file_exists);
    run.close_input();
    // Reaped before the next case starts its run.
    run.exit_status();
  }
}

TEST_F(StandInProjectRun, RecordsARequestNoRouteTakesAndAnswersIt404) {
  StandInRun run(control, project("Book.ufo"));
  auto port = announced_port(run);
  ASSERT_TRUE(port);
  httplib::Client client("127.0.0.1", *port);
  const httplib::Headers headers = {{"X-Probe", "one"}, {"X-Probe", "two"}};
  // 0xff, which is not UTF-8, followed by 7 bytes of JSON: 8 bytes in all, hex ff7b2261223a317d.
  const std::string body("\xff{\"a\":1}", 8);
  // The recorded target keeps %20 and %2F raw, while the recorded path is decoded, so both forms
  // are checked.
  auto answer = client.Post("/no/such%20route?x=1&y=%2F", headers, body, "application/octet-stream");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);
  EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
  EXPECT_FALSE(Json::parse(answer->body, nullptr, false).is_discarded()) << answer->body;

  // The query has no key, since this run makes the only request.
  auto request = control.wait_for({.event = "request"});
  ASSERT_TRUE(request);
  EXPECT_EQ((*request)["method"], "POST");
  EXPECT_EQ((*request)["target"], "/no/such%20route?x=1&y=%2F");
  EXPECT_EQ((*request)["path"], "/no/such route");
  EXPECT_EQ((*request)["body_hex"], "ff7b2261223a317d");
  EXPECT_EQ((*request)["body"], "\xef\xbf\xbd{\"a\":1}") << "U+FFFD in place of the byte that is not UTF-8";
  std::vector<Json> probes;
  for (const Json& header : (*request)["headers"]) {
    // The record lists only the headers the client sent, in order with repeats kept, and nothing
    // the server adds such as REMOTE_ADDR.
    EXPECT_NE(header[0], "REMOTE_ADDR") << "only what the client sent";
    if (header[0] == "X-Probe") probes.push_back(header[1]);
  }
  EXPECT_EQ(probes, (std::vector<Json>{"one", "two"}));
}

TEST_F(StandInProjectRun, EndsAsOnStdinEofSays) {
  struct Case {
    const char* name;
    Json behaviour;
    int code;
    const char* reason;
  };
  // A wait after the end of input that outlasts the lifetime limit shows the
  // wait is real without timing anything. The limits leave the run ample
  // time to announce and see its input end first.
  const Case cases[] = {
      {"default", Json::object(), 0, "stdin_eof"},
      {"exit", {{"on_stdin_eof", "exit"}}, 0, "stdin_eof"},
      {"exit after a short wait", {{"on_stdin_eof", {{"exit_after_ms", 20}}}}, 0, "stdin_eof"},
      {"exit after a wait longer than its life",
       {{"on_stdin_eof", {{"exit_after_ms", 600000}}}, {"max_lifetime_ms", 2000}},
       4,
       "max_lifetime_ms"},
      {"ignore", {{"on_stdin_eof", "ignore"}, {"max_lifetime_ms", 2000}}, 4, "max_lifetime_ms"},
  };
  // Each case has its own key, so behaviours and records do not mix between the runs of the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = std::string(c.name) + ".ufo";
    control.behave(key, c.behaviour);
    StandInRun run(control, project(key));
    ASSERT_TRUE(announced_port(run));
    run.close_input();
    // Code 4 with reason max_lifetime_ms shows that the 2000 ms limit cut short the 600000 ms wait
    // or the ignored end.
    EXPECT_EQ(run.exit_status(), c.code);
    EXPECT_EQ(control.records({.event = "stdin_eof", .key = key}).size(), 1u);
    auto exit = control.records({.event = "exit", .key = key});
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0]["code"], c.code);
    EXPECT_EQ(exit[0]["reason"], c.reason);
  }
}

TEST_F(StandInProjectRun, IgnoringTheEndOfItsInputItKeepsServing) {
  control.behave("Book.ufo", {{"on_stdin_eof", "ignore"}});
  StandInRun run(control, project("Book.ufo"));
  auto port = announced_port(run);
  ASSERT_TRUE(port);
  run.close_input();
  // Waiting for the record makes sure the end of input was seen before the next request checks
  // that serving goes on.
  ASSERT_TRUE(control.wait_for({.event = "stdin_eof", .key = "Book.ufo"}));

  EXPECT_EQ(get(*port, "/").status, 200) << "still serving after its input ended";
  run.kill();
  // exit_status reports death by signal 9 as 128 + 9. A killed run writes no exit record.
  EXPECT_EQ(run.exit_status(), 128 + 9);
  EXPECT_TRUE(control.records({.event = "exit"}).empty());
}

TEST_F(StandInProjectRun, EndsByItselfWhileItsInputIsStillOpen) {
  struct Case {
    const char* name;
    Json behaviour;
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {"crash", {{"crash_after_ms", 20}}, 3, "crash_after_ms"},
      {"lifetime", {{"max_lifetime_ms", 2000}}, 4, "max_lifetime_ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = std::string(c.name) + ".ufo";
    control.behave(key, c.behaviour);
    StandInRun run(control, project(key));
    ASSERT_TRUE(announced_port(run));
    // The input stays open, so exit_status waits for the run to end on its own: a crash after 20
    // ms with code 3, or the lifetime after 2000 ms with 4.
    EXPECT_EQ(run.exit_status(), c.code);
    EXPECT_TRUE(control.records({.event = "stdin_eof", .key = key}).empty()) << "its input never closed";
    auto exit = control.records({.event = "exit", .key = key});
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0]["reason"], c.reason);
  }
}

TEST_F(StandInProjectRun, FloodsItsOutputBeyondAnyPipeBufferWithoutBlockingAReaderThatDrains) {
  constexpr int lines = 100000;  // some 3 MB, far beyond a pipe's buffer
  control.behave("Book.ufo", {{"flood_lines", lines}});
  StandInRun run(control, project("Book.ufo"));
  ASSERT_TRUE(announced_port(run));
  // Drains on another thread while the test waits for the flooded record. Without a reader, the
  // run's writes would block once the pipe filled.
  auto rest = std::async(std::launch::async, [&run] { return run.rest_of_output(); });

  auto flooded = control.wait_for({.event = "flooded", .key = "Book.ufo"});
  ASSERT_TRUE(flooded);
  EXPECT_EQ((*flooded)["lines"], lines);
  run.close_input();
  EXPECT_EQ(run.exit_status(), 0);
  const std::string output = rest.get();
  // One newline per flood line, because announced_port has already consumed the first line.
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), lines);
  // The last line carries the count, so nothing was lost at the end.
  EXPECT_TRUE(output.ends_with("line 100000\n"));
}

TEST_F(StandInProjectRun, WritesTheSteeredStandardErrorAfterItsFirstLine) {
  // stderr_bytes gives raw bytes in hex: ff, 00 and fe.
  control.behave("Book.ufo", {{"stderr_text", "warning: stand-in\n"}, {"stderr_bytes", "ff00fe"}});
  StandInRun run(control, project("Book.ufo"));
  ASSERT_TRUE(announced_port(run));
  ASSERT_TRUE(control.wait_for({.event = "stderr_written", .key = "Book.ufo"}));
  run.close_input();
  EXPECT_EQ(run.exit_status(), 0);
  // 18 bytes of text and 3 raw bytes make 21. The explicit length keeps the 00 byte in the string.
  EXPECT_EQ(run.errors(), std::string("warning: stand-in\n\xff\x00\xfe", 21));
}

}  // namespace
}  // namespace stand_in_test
