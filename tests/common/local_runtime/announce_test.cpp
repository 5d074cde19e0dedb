// The first line as tests steer it: the shell's launch is tested against
// every kind of line, so each must come out byte for byte.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/temp_dir.hpp"
#include "stand_in_run.hpp"

namespace stand_in_test {
namespace {

// Only the first "{url}" and the first "{port}" are replaced, "{url}" being 5 characters and
// "{port}" 6; a URL without a port puts 0 in place of "{port}".
std::string replace_url(std::string text, const std::string& url) {
  if (const std::size_t at = text.find("{url}"); at != std::string::npos) text.replace(at, 5, url);
  if (const std::size_t at = text.find("{port}"); at != std::string::npos)
    text.replace(at, 6, std::to_string(port_of(url).value_or(0)));
  return text;
}

TEST(StandInAnnounce, WritesTheFirstLineAsSteered) {
  struct Case {
    const char* name;
    Json behaviour;
    std::string expected;  // "{url}" stands for the announced address, "{port}" for its port
  };
  // Lines given as "announce.line" come out with a line feed added, while bytes given as
  // "announce.hex" come out as they are, so the last case ends without one.
  const Case cases[] = {
      {"default", Json::object(), "Vanto local prototype: {url}\n"},
      {"after a delay", {{"announce.delay_ms", 50}}, "Vanto local prototype: {url}\n"},
      {"a line of its own", {{"announce.line", "Starting the runtime"}}, "Starting the runtime\n"},
      {"blanks and a carriage return",
       {{"announce", {{"line", "Vanto local prototype:   {url} \r"}}}},
       "Vanto local prototype:   {url} \r\n"},
      {"the address with a user and a fragment",
       {{"announce.line", "Vanto local prototype: http://user:pw@127.0.0.1:{port}/#top"}},
       "Vanto local prototype: http://user:pw@127.0.0.1:{port}/#top\n"},
      {"an error line",
       {{"announce.line", "Project could not be opened: no such file"}},
       "Project could not be opened: no such file\n"},
      {"bytes that are not UTF-8", {{"announce.hex", "566ff0288c280a"}}, "Vo\xf0\x28\x8c\x28\n"},
      {"bytes without a line feed", {{"announce.hex", "6869"}}, "hi"},
  };
  RuntimeControl control;
  test_support::TempDir workspace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A key per case, also the project's file name, keeps each case's behaviour and records apart
    // from the others in the one shared control.
    const std::string key = std::string(c.name) + ".ufo";
    control.behave(key, c.behaviour);
    StandInRun run(control, {project_arguments((workspace / key).string()), workspace / "family"});
    // Its input read only after the first line, a run whose input closes at
    // once still announces, and then its whole output is that line.
    run.close_input();
    // Read to the end of output, so anything after the first line would fail the comparison.
    const std::string line = run.rest_of_output();
    EXPECT_EQ(run.exit_status(), 0);

    // The URL to expect comes from the run's own "announced" record, because the port is chosen
    // afresh on each run.
    auto announced = control.wait_for({.event = "announced", .key = key});
    ASSERT_TRUE(announced);
    const std::string url = (*announced)["url"];
    EXPECT_TRUE(port_of(url)) << url;
    EXPECT_EQ(line, replace_url(c.expected, url));
    // bytes_hex holds two hex digits per byte, so it is twice as long as the line actually
    // written.
    EXPECT_EQ((*announced)["bytes_hex"].get<std::string>().size(), line.size() * 2);
  }
}

TEST(StandInAnnounce, TheAnnouncedAddressServes) {
  RuntimeControl control;
  test_support::TempDir workspace;
  control.behave("Book.ufo", {{"announce.line", "Vanto local prototype: {url}\r"}});
  StandInRun run(control, {project_arguments((workspace / "Book.ufo").string()), workspace / "family"});
  std::string line = run.first_line();
  ASSERT_TRUE(line.ends_with("\r\n")) << line;
  // 23 is the length of "Vanto local prototype: ", and the 2 drops the trailing "\r\n", leaving
  // the address alone.
  auto port = port_of(line.substr(23, line.size() - 23 - 2));
  ASSERT_TRUE(port) << line;
  // The port taken from the line has to answer a real request, not merely parse.
  EXPECT_EQ(get(*port, "/").status, 200);
}

TEST(StandInAnnounce, ExitsWithoutOutputWhenSteeredTo) {
  RuntimeControl control;
  test_support::TempDir workspace;
  control.behave("Book.ufo", {{"announce.exit_without_output", 7}});
  StandInRun run(control, {project_arguments((workspace / "Book.ufo").string()), workspace / "family"});
  EXPECT_EQ(run.first_line(), "");
  EXPECT_EQ(run.exit_status(), 7);
  // No "announced" record from any run at all, not just this key.
  EXPECT_TRUE(control.records({.event = "announced"}).empty());
  auto exit = control.records({.event = "exit", .key = "Book.ufo"});
  ASSERT_EQ(exit.size(), 1u);
  EXPECT_EQ(exit[0]["code"], 7);
}

TEST(StandInAnnounce, ADelayLongerThanItsLifeMeansNoLineAtAll) {
  // Shows the delay comes before the line without timing anything.
  RuntimeControl control;
  test_support::TempDir workspace;
  // A 600000 ms delay against a 300 ms lifetime: the run ends before the delay can pass, so an
  // empty first line shows the delay comes first.
  control.behave("Book.ufo", {{"announce.delay_ms", 600000}, {"max_lifetime_ms", 300}});
  StandInRun run(control, {project_arguments((workspace / "Book.ufo").string()), workspace / "family"});
  EXPECT_EQ(run.first_line(), "");
  // Code 4 is what the test expects from a run ended by max_lifetime_ms.
  EXPECT_EQ(run.exit_status(), 4);
  EXPECT_TRUE(control.records({.event = "announced"}).empty());
}

TEST(StandInAnnounce, HoldsTheFirstLineUntilItsFileExists) {
  RuntimeControl control;
  test_support::TempDir workspace;
  const auto release = workspace / "release";
  control.behave("Held.ufo", {{"announce.hold_until", release.string()}});
  // "Never.ufo" waits on a file that is never made, so only its 300 ms lifetime ends it.
  control.behave("Never.ufo", {{"announce.hold_until", (workspace / "never").string()}, {"max_lifetime_ms", 300}});

  // Run first and to its end, since it finishes by itself while "Held.ufo" needs its file.
  StandInRun never(control, {project_arguments((workspace / "Never.ufo").string()), workspace / "family"});
  EXPECT_EQ(never.first_line(), "");
  EXPECT_EQ(never.exit_status(), 4);

  StandInRun held(control, {project_arguments((workspace / "Held.ufo").string()), workspace / "family"});
  // Waiting for the start record makes the release file appear while the run is already holding,
  // so the hold is what gets tested.
  ASSERT_TRUE(control.wait_for({.event = "start", .key = "Held.ufo"}));
  std::ofstream(release).put('x');
  EXPECT_TRUE(held.first_line().starts_with("Vanto local prototype: http://127.0.0.1:"));
  held.close_input();
  EXPECT_EQ(held.exit_status(), 0);
  // The record check confirms that the held line of "Never.ufo" was never written.
  EXPECT_TRUE(control.records({.event = "announced", .key = "Never.ufo"}).empty());
}

}  // namespace
}  // namespace stand_in_test
