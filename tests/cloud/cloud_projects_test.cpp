// cloud_projects through the shell's dispatcher: the caller and the site
// before any sign-in, the session the sign-in leaves (and keeps), the list's
// status and shape, the focus, and two listings at once.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cloud/cloud_origin.hpp"
#include "cloud/cloud_router.hpp"
#include "cloud/cloud_run_limits.hpp"
#include "cloud/cloud_site.hpp"
#include "cloud/monotonic_clock.hpp"
#include "cloud/send_cloud_request.hpp"
#include "cloud_commands_fixture.hpp"
#include "common/process_watch.hpp"
#include "project_sessions/runtime/local_runtime_path.hpp"
#include "support/text/whitespace.hpp"

namespace cloud_test {
namespace {

using support::Json;
using test_support::cloud_service::RouteAnswer;

// Two projects, the second's uid holding a dash, an underscore and a capital; a successful listing
// answers exactly this array.
const Json sans_and_mono = Json::array({{{"uid", "abc"}, {"name", "Sans"}, {"access", "owner"}},
                                        {{"uid", "d-e_F9"}, {"name", "Mono"}, {"access", "view"}}});

// An error as the dispatcher answers it, with its error: prefix.
std::string error(const std::string& text) { return "error: " + text; }

class CloudProjects : public CloudCommandsTest {
 protected:
  void SetUp() override {
    CloudCommandsTest::SetUp();
    // Every test starts with the service holding the two projects.
    service_.set_projects(sans_and_mono);
  }

  // Calls cloud_projects through the dispatcher as the web view with label `caller` and returns
  // the answer's text.
  std::string list(const framework::Label& caller = "launcher") { return call(caller, "cloud_projects"); }

  // The fonts route answers `body` as JSON with status 200.
  void answer_list_with(const std::string& body) {
    service_.override_route(
        "/desktop/client/fonts",
        RouteAnswer{.status = 200, .header_lines = {"Content-Type: application/json"}, .body = body});
  }
};

// A first listing runs exactly one sign-in, whose credential makes the session, then one GET of
// /desktop/client/fonts with no query and no body.
TEST_F(CloudProjects, TheListComesFromTheServiceAfterASignInThatCreatesTheSession) {
  const auto before = cloud::session_clock(shell_.app()).now();
  EXPECT_EQ(list(), sans_and_mono.dump());
  const auto after = cloud::session_clock(shell_.app()).now();

  EXPECT_EQ(sign_in_runs(), 1u);
  const auto made = session();
  ASSERT_TRUE(made.has_value());
  // The parser adds the root path, hence the trailing slash.
  EXPECT_EQ(made->site_url.href(), site_text() + "/");
  EXPECT_EQ(made->token, first_token);
  auto runtime = project_sessions::local_runtime_path(shell_.app());
  ASSERT_TRUE(runtime);
  EXPECT_EQ(made->runtime_path, *runtime);
  // Bracketed between readings taken before and after the call, because the expiry is the session
  // clock's reading during the call plus credential_lifetime.
  EXPECT_GE(made->expires_at, before + cloud::credential_lifetime);
  EXPECT_LE(made->expires_at, after + cloud::credential_lifetime);

  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/desktop/client/fonts");
  EXPECT_EQ(requests[0].query, std::nullopt);
  EXPECT_EQ(requests[0].body, "");
}

TEST_F(CloudProjects, OnlyALauncherPageMayListAndNothingIsReadBeforeThat) {
  // launcher-, launcher-1a, editor-1 and cloud-x are refused, while launcher, launcher-1 and
  // launcher-2 list elsewhere in this file.
  add_webview("launcher", "editor-1");
  add_webview("launcher", "cloud-x");
  add_webview("launcher", "launcher-");
  add_webview("launcher", "launcher-1a");
  // A site file that could not be read would answer otherwise.
  std::filesystem::remove(shell_.resources() / cloud::site_file_resource);
  for (const char* caller : {"editor-1", "cloud-x", "launcher-", "launcher-1a"}) {
    EXPECT_EQ(list(caller), error("Launcher required")) << caller;
  }
  // A refused caller starts no sign-in and leaves no session.
  EXPECT_EQ(sign_in_runs(), 0u);
  EXPECT_FALSE(session().has_value());
}

TEST_F(CloudProjects, TheSiteAddressIsJudgedAfterTheParserHasNormalisedIt) {
  const std::string port = std::to_string(service_.port());
  struct Case {
    std::string site_file;
    bool accepted;
    std::string answer;  // the list, or the error without "error: " when refused
  };
  // Accepted addresses all name the stand-in's port: those that reach it
  // answer the list, the others (no service on [::1], no TLS) a status.
  const std::string listed = sans_and_mono.dump();
  const std::string unreachable = "error: Could not load cloud projects (502 Bad Gateway). Try again.";
  const std::vector<Case> cases = {
      {site_text() + "\n", true, listed},
      {"  " + site_text() + "/base/?q=1 \r\n", true, listed},
      {"HTTP://LOCALHOST:" + port, true, listed},
      {"http://127.0.0.1:" + port, true, listed},
      {"http://[::1]:" + port + "/", true, unreachable},
      {"HTTPS://127.0.0.1:" + port + "/", true, unreachable},
      {"http://127.0.0.2:" + port, false, "Invalid cloud site"},
      {"http://localhost.:" + port, false, "Invalid cloud site"},
      {"http://[::2]:" + port, false, "Invalid cloud site"},
      {"ftp://127.0.0.1/", false, "Invalid cloud site"},
      {"vanto-cloud://localhost/", false, "Invalid cloud site"},
      {"localhost:" + port, false, "Invalid cloud site"},
      {"", false, "relative URL without a base"},
      {"/base", false, "relative URL without a base"},
      {"http://[::1", false, "invalid IPv6 address"},
      {"\xff" + site_text(), false, "stream did not contain valid UTF-8"},
      // User information would ride along in every request's address.
      {"http://user:pw@127.0.0.1:" + port, false, "Invalid cloud site"},
      {"http://user@127.0.0.1:" + port, false, "Invalid cloud site"},
      {"http://:pw@localhost:" + port, false, "Invalid cloud site"},
      {"https://user:pw@cloud.example/", false, "Invalid cloud site"},
      {"https://%40@cloud.example/", false, "Invalid cloud site"},
      // The parser drops an empty user name and password: none is left.
      {"http://@127.0.0.1:" + port, true, listed},
      {"http://:@127.0.0.1:" + port + "/", true, listed},
  };
  // Every accepted case runs one more sign-in, even when the address equals the one before, so the
  // count grows by one per accepted row.
  std::size_t runs = 0;
  for (const auto& c : cases) {
    write_site(c.site_file);
    const std::size_t sent = service_.requests().size();
    const std::string answer = list();
    if (c.accepted) {
      EXPECT_EQ(answer, c.answer) << c.site_file;
      EXPECT_EQ(sign_in_runs(), ++runs) << c.site_file << ": no sign-in";
      const auto made = session();
      ASSERT_TRUE(made.has_value());
      EXPECT_EQ(made->site_url.href(), support::url::Url::parse(support::text::trim_whitespace(c.site_file))->href());
      EXPECT_EQ(made->site_url.username(), "") << c.site_file;
      EXPECT_FALSE(made->site_url.password().has_value()) << c.site_file;
    } else {
      EXPECT_EQ(answer, error(c.answer)) << c.site_file;
      EXPECT_EQ(sign_in_runs(), runs) << c.site_file << ": signed in";
      // A refused site sends nothing to the service.
      EXPECT_EQ(service_.requests().size(), sent) << c.site_file << ": sent";
    }
  }
}

// The editor page's cable address comes from the session, and with none the page answers 401. A
// refused site leaves an earlier session in place, and the page keeps showing that session's host,
// with ws in place of http and the /cable path.
TEST_F(CloudProjects, ASiteWithUserInformationNeverReachesTheServiceNorTheEditorPage) {
  const auto assets = shell_.resources() / cloud::editor_assets_resource;
  std::filesystem::create_directories(assets);
  // The page is served from editor_assets_resource with an empty desktop-cable-url meta tag, which
  // is filled in when the page is served.
  std::ofstream(assets / "index.html") << R"(<meta name="desktop-cable-url" content="">)";
  add_webview("launcher", "cloud-abc", "vanto-cloud://localhost/edit/abc");
  const auto editor_page = [&] {
    auto pending = shell_.platform().request("cloud-abc", cloud::scheme,
                                             test_support::get_request("vanto-cloud://localhost/edit/abc"));
    EXPECT_TRUE(pending) << pending.error();
    return pending ? test_support::HeadlessShell::answer_of(*pending) : framework::SchemeResponse{};
  };
  const std::string port = std::to_string(service_.port());
  const std::string with_user = "http://user:pw@127.0.0.1:" + port;

  write_site(with_user);
  EXPECT_EQ(list(), error("Invalid cloud site"));
  EXPECT_FALSE(session().has_value());
  EXPECT_EQ(editor_page().status, 401) << "a cable address without a session";

  // An earlier session stays, and so does the address its page gets.
  write_site(site_text());
  ASSERT_EQ(list(), sans_and_mono.dump());
  write_site(with_user);
  EXPECT_EQ(list(), error("Invalid cloud site"));
  const auto page = editor_page();
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, R"(<meta name="desktop-cable-url" content="ws://127.0.0.1:)" + port + R"(/cable">)");

  // Only the listing from the accepted site reached the service, and it carried a single Bearer
  // authorization header.
  EXPECT_EQ(sign_in_runs(), 1u);
  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_THAT(requests[0].header_values("authorization"), ::testing::ElementsAre(::testing::StartsWith("Bearer ")));
}

// Only a regular file of at most site_file_limit bytes is read, links followed. After one
// byte-order mark and white space are stripped, it must hold a single address with no control
// character inside. A trailing next-line character counts as white space, and a no-break space
// inside passes.
TEST_F(CloudProjects, TheSiteFileIsASmallRegularFileHoldingOneAddress) {
  const auto file = shell_.resources() / cloud::site_file_resource;
  const auto elsewhere = shell_.resources() / "site-elsewhere";
  const std::string listed = sans_and_mono.dump();
  const std::string too_large = "larger than " + std::to_string(cloud::site_file_limit) + " bytes";
  // A site address padded with trailing white space to `size` bytes.
  const auto padded = [&](std::size_t size) { return site_text() + std::string(size - site_text().size(), ' '); };
  enum class Kind { text, fifo, link_to_zero, link_to_text, folder };
  struct Case {
    const char* name;
    Kind kind;
    std::string text;    // what the file, or the file a link names, holds
    std::string answer;  // the list, or the error
  };
  // Two marks leave the second one in front of the address, which the parser then reads as a
  // relative URL. The 64 MiB file reached through a link is refused for its size.
  const std::vector<Case> cases = {
      {"fifo", Kind::fifo, "", error("not a regular file")},
      {"link to /dev/zero", Kind::link_to_zero, "", error("not a regular file")},
      {"folder", Kind::folder, "", error("not a regular file")},
      {"link to a file", Kind::link_to_text, site_text(), listed},
      {"at the limit", Kind::text, padded(cloud::site_file_limit), listed},
      {"over the limit", Kind::text, padded(cloud::site_file_limit + 1), error(too_large)},
      {"over the limit through a link", Kind::link_to_text, padded(64 * 1024 * 1024), error(too_large)},
      {"two lines", Kind::text, "https://a.example\nhttps://b.example", error("Invalid cloud site")},
      {"two lines, the second ours", Kind::text, "https://a.example\r\n" + site_text(), error("Invalid cloud site")},
      {"byte-order mark", Kind::text, "\xEF\xBB\xBF" + site_text() + "\n", listed},
      {"byte-order mark before white space", Kind::text, "\xEF\xBB\xBF \t" + site_text() + "\r\n", listed},
      {"two byte-order marks", Kind::text, "\xEF\xBB\xBF\xEF\xBB\xBF" + site_text(),
       error("relative URL without a base")},
      {"tab inside", Kind::text, "http://127.0.0.1:\t" + std::to_string(service_.port()), error("Invalid cloud site")},
      {"NUL inside", Kind::text, site_text() + std::string(1, '\0') + "/x", error("Invalid cloud site")},
      {"NUL at the end", Kind::text, site_text() + std::string(1, '\0'), error("Invalid cloud site")},
      {"escape inside", Kind::text, site_text() + "/\x1b[0m", error("Invalid cloud site")},
      {"DEL inside", Kind::text, site_text() + "/a\x7f", error("Invalid cloud site")},
      {"C1 control inside", Kind::text, site_text() + "/a\xC2\x9F", error("Invalid cloud site")},
      {"next line inside", Kind::text, site_text() + "\xC2\x85" + "https://b.example", error("Invalid cloud site")},
      {"next line at the end, white space", Kind::text, site_text() + "\xC2\x85", listed},
      {"no-break space inside", Kind::text, site_text() + "/a\xC2\xA0", listed},
  };
  std::size_t runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all, because the folder case leaves a directory where the file goes.
    std::filesystem::remove_all(file);
    std::filesystem::remove(elsewhere);
    switch (c.kind) {
      case Kind::text:
        write_site(c.text);
        break;
      case Kind::fifo:
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        break;
      case Kind::link_to_zero:
        std::filesystem::create_symlink("/dev/zero", file);
        break;
      case Kind::link_to_text:
        std::ofstream(elsewhere, std::ios::binary) << c.text;
        std::filesystem::create_symlink(elsewhere, file);
        break;
      case Kind::folder:
        std::filesystem::create_directory(file);
        break;
    }
    // Bounded: a read that waits for a writer never answers.
    auto pending = shell_.start_call("launcher", "cloud_projects");
    const bool answered = pending.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (c.kind == Kind::fifo) {
      // Lets a reader that waits on the FIFO go; with none there this fails.
      const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    EXPECT_TRUE(answered) << "no answer while the site file is being read";
    // The second wait lets the FIFO case, freed by the writer above, answer before its text is
    // read.
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(project_sessions_test::answer_text(pending.get()), c.answer);
    // Only a listed answer means a sign-in ran.
    if (c.answer == listed) ++runs;
    EXPECT_EQ(sign_in_runs(), runs) << "a sign-in only after a site that was accepted";
  }
  std::filesystem::remove(elsewhere);
}

TEST_F(CloudProjects, AMissingSiteFileAnswersTheReadErrorAndSignsNobodyIn) {
  // A missing file answers with the system's text for the failed read, and no sign-in runs.
  std::filesystem::remove(shell_.resources() / cloud::site_file_resource);
  EXPECT_EQ(list(), error("No such file or directory"));
  EXPECT_EQ(sign_in_runs(), 0u);
}

TEST_F(CloudProjects, AFailedSignInKeepsTheEarlierSession) {
  ASSERT_EQ(list(), sans_and_mono.dump());
  const auto earlier = session();

  // The four failing turns are taken one per listing, in order.
  sign_in_turns({{{"exit_code", 1}, {"stderr", "  The browser sign-in was cancelled.\n"}},
                 {{"stdout", ""}},
                 {{"exit_code", 3}},
                 {{"signal", 9}}});
  EXPECT_EQ(list(), error("The browser sign-in was cancelled."));
  // A sign-in that prints nothing has no credential.
  EXPECT_EQ(list(), error("Invalid cloud authorization response"));
  // One that ends without a word says how it ended.
  EXPECT_EQ(list(), error("The sign-in ended with exit code 3."));
  EXPECT_EQ(list(), error("The sign-in was stopped by signal 9."));

  // The failed sign-ins changed neither the token nor the expiry, and none of them sent a list
  // request: the only request is the first listing's.
  const auto now = session();
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(now->token, earlier->token);
  EXPECT_EQ(now->expires_at, earlier->expires_at);
  EXPECT_EQ(service_.requests().size(), 1u);
}

TEST_F(CloudProjects, AHungSignInIsKilledAtItsLimitAndAnswersWithTheEarlierSessionKept) {
  ASSERT_EQ(list(), sans_and_mono.dump());
  const auto earlier = session();
  // Replaces the run limits the application manages, so sign-ins now end after 500 ms while
  // refreshes keep 60 s.
  ASSERT_TRUE(shell_.app().manage(std::make_shared<cloud::CloudRunLimits>(
      cloud::CloudRunLimits{.sign_in = std::chrono::milliseconds(500), .refresh = std::chrono::seconds(60)})));
  const auto never = shell_.resources() / "never";
  sign_in_turns({{{"hold_until", never.string()}}});

  auto hung = shell_.start_call("launcher", "cloud_projects");
  const bool answered = hung.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // Whatever happened, nothing stays held for the application's end.
  std::ofstream(never).put('\n');
  ASSERT_TRUE(answered) << "the sign-in was waited for beyond its limit";
  EXPECT_EQ(project_sessions_test::answer_text(hung.get()),
            error("The sign-in did not finish within 500 milliseconds."));
  const auto runs = shell_.control().records({.event = "turn", .key = "cloud-login"});
  // Starts at index 1 because run 0 is the first listing's sign-in, which has long ended.
  for (std::size_t later = 1; later < runs.size(); ++later) {
    EXPECT_FALSE(test_support::process_running(runs[later]["pid"].get<int>())) << "the hung run is still there";
  }
  // The killed sign-in left the first listing's credential in place.
  EXPECT_EQ(session_token(), earlier->token);
}

// The program's exit (its exit run event, as the shell handles it) ends a
// sign-in under way, the run alone, and the listing's wait answers then,
// though a child of the run keeps the run's output streams open. A browser
// the sign-in opened (in the run's process group, its streams elsewhere)
// lives on with the child.
TEST_F(CloudProjects, TheExitEndsASignInUnderWayAloneAndTheListingAnswers) {
  const auto never = shell_.resources() / "never";
  sign_in_turns({{{"browser_ms", 120000}, {"keep_pipes_ms", 120000}, {"hold_until", never.string()}}});
  auto listing = shell_.start_call("launcher", "cloud_projects");
  const auto browser = shell_.control().wait_for({.event = "browser", .key = "cloud-login"});
  const auto keeper = shell_.control().wait_for({.event = "keeper", .key = "cloud-login"});
  const auto run = shell_.control().records({.event = "turn", .key = "cloud-login"});
  test_support::LeftoverProcesses leftovers;
  for (const auto& [record, field] : {std::pair{&browser, "browser_pid"}, std::pair{&keeper, "keeper_pid"}}) {
    if (*record) leftovers.add((**record)[field].get<int>());
  }

  // The exit joins the blocking pool, so a sign-in's wait still going holds
  // it up: on a thread of its own, so that the test sees that and goes on.
  auto exiting = std::async(std::launch::async, [this] { return shell_.harness().finish(); });
  const bool exited = exiting.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // The listing is waited for only once the exit has returned.
  const bool answered = exited && listing.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  const bool run_ended = run.size() == 1 && test_support::ended_within(run.front()["pid"].get<int>());
  const bool browser_lived_on = browser && test_support::running_unkilled((*browser)["browser_pid"].get<int>());
  const bool keeper_lived_on = keeper && test_support::running_unkilled((*keeper)["keeper_pid"].get<int>());
  // The children go here, so that nothing of the run holds the application's
  // end, whatever happened.
  leftovers.end_all();
  std::ofstream(never).put('\n');
  // get waits for finish even when the checks above found it late, now that the hold file exists
  // and the children are gone.
  const auto outcome = exiting.get();

  ASSERT_TRUE(browser) << "the sign-in started no browser";
  ASSERT_TRUE(keeper) << "the sign-in started no keeper";
  ASSERT_TRUE(exited) << "the exit waited for the sign-in's wait, which went on after the run had ended";
  ASSERT_TRUE(outcome) << outcome.error();
  ASSERT_TRUE(answered) << "the sign-in's wait went on after the exit";
  // The exit kills the run with SIGKILL, so the listing reports signal 9.
  EXPECT_EQ(project_sessions_test::answer_text(listing.get()), error("The sign-in was stopped by signal 9."));
  EXPECT_TRUE(run_ended) << "the sign-in outlived the exit";
  EXPECT_TRUE(browser_lived_on) << "the browser the sign-in opened was ended with it";
  EXPECT_TRUE(keeper_lived_on) << "the child keeping the sign-in's streams was ended with it";
}

// A fresh sign-in precedes every listing, and its session stays even though the list fails. A
// redirect is shown as 502 Bad Gateway, and a status with no known reason as <unknown status
// code>.
TEST_F(CloudProjects, AListStatusOutside2xxIsShownWithItsReasonAndTheNewSessionStays) {
  struct Case {
    int status;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {401, "401 Unauthorized"}, {404, "404 Not Found"}, {599, "599 <unknown status code>"}, {302, "502 Bad Gateway"}};
  bool second = true;
  for (const auto& c : cases) {
    service_.override_route("/desktop/client/fonts",
                            RouteAnswer{.status = c.status,
                                        .header_lines = {"Content-Type: application/json", "Location: /elsewhere"},
                                        .body = "{}"});
    // Each sign-in mints the other credential, so the session shows which one stayed.
    const std::string& token = second ? second_token : first_token;
    sign_in_turns({{{"stdout", token}}});
    EXPECT_EQ(list(), error("Could not load cloud projects (" + c.shown + "). Try again.")) << c.status;
    const auto kept = session();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->token, token) << c.status;
    second = !second;
  }
}

// The answer ends its connection partway through the body. The listing answers 502 but keeps its
// sign-in, and the next listing, with a whole body, succeeds.
TEST_F(CloudProjects, AListWhoseConnectionClosesHalfwayThroughItsBodyIsA502AndTheNextListingWorks) {
  service_.override_route(
      "/desktop/client/fonts",
      RouteAnswer{
          .status = 200, .header_lines = {}, .body = Json{{"projects", sans_and_mono}}.dump(), .close_mid_body = true});
  EXPECT_EQ(list(), error("Could not load cloud projects (502 Bad Gateway). Try again."));
  EXPECT_TRUE(session().has_value()) << "the sign-in before the list stays";

  answer_list_with(Json{{"projects", sans_and_mono}}.dump());
  EXPECT_EQ(list(), sans_and_mono.dump());
}

// The list is the array under projects: keys around it are ignored and each project is passed on
// whole, extra fields included. An object, string or null there, a missing key, or a top-level
// array or string is refused.
TEST_F(CloudProjects, OnlyAnArrayAtProjectsIsAList) {
  struct Case {
    std::string body;
    std::string answer;
  };
  const Json project = {{"uid", "abc"}, {"name", "Sans"}, {"access", "edit"}, {"more", {{"a", 1}}}};
  const std::vector<Case> cases = {
      {R"({"projects": []})", "[]"},
      {R"({"before": 1, "projects": [)" + project.dump() + R"(], "after": [2]})", Json::array({project}).dump()},
      {R"({"projects": {}})", error("Invalid project list")},
      {R"({"projects": "abc"})", error("Invalid project list")},
      {R"({"projects": null})", error("Invalid project list")},
      {R"({"project": []})", error("Invalid project list")},
      {R"([{"projects": []}])", error("Invalid project list")},
      {R"("projects")", error("Invalid project list")},
  };
  for (const auto& c : cases) {
    answer_list_with(c.body);
    EXPECT_EQ(list(), c.answer) << c.body;
  }
  // The body {"projects": [ is 14 bytes, so the parser's error sits at column 15, one past its
  // end, and the error is passed on with that position.
  answer_list_with(R"({"projects": [)");
  EXPECT_THAT(list(), ::testing::StartsWith("error: parse error at line 1, column 15: "));
  // A listing that fails on its body keeps the session its sign-in made.
  EXPECT_TRUE(session().has_value());
}

// A listing brings the caller's window and its page forward, but not while a web view such as
// cloud-abc or editor-7 is open in another window.
TEST_F(CloudProjects, TheLauncherComesForwardOnlyWhileNoProjectIsOpen) {
  ASSERT_TRUE(shell_.platform().focus("launcher-1"));
  EXPECT_EQ(list("launcher-2"), sans_and_mono.dump());
  EXPECT_EQ(shell_.platform().focused_window(), "launcher-2");
  EXPECT_EQ(shell_.platform().window("launcher-2")->focused_webview, "launcher-2");

  for (const char* project : {"cloud-abc", "editor-7"}) {
    add_webview("launcher-3", project);
    ASSERT_TRUE(shell_.platform().focus("launcher-1"));
    EXPECT_EQ(list("launcher-2"), sans_and_mono.dump());
    EXPECT_EQ(shell_.platform().focused_window(), "launcher-1") << "with " << project << " open";
    // Closed again, so the next pass starts with no project open.
    ASSERT_TRUE(shell_.app().webview(project)->close());
  }
}

// The first listing's sign-in holds until a file appears, and meanwhile a second listing signs in
// with the second token. Releasing the first then puts its token in the session, so the sign-in
// that ends later wins, not the one that started later.
TEST_F(CloudProjects, TwoListingsAtOnceEachSignInAndTheLaterReplacementStays) {
  const auto release = shell_.resources() / "release-first-sign-in";
  sign_in_turns({{{"stdout", first_token}, {"hold_until", release.string()}}, {{"stdout", second_token}}});

  auto first = shell_.start_call("launcher-1", "cloud_projects");
  // Waits until the first sign-in is under way before the second listing starts.
  ASSERT_TRUE(shell_.control().wait_for({.event = "turn", .key = "cloud-login"}));
  // The second sign-in runs and ends while the first still waits for the user.
  EXPECT_EQ(list("launcher-2"), sans_and_mono.dump());
  EXPECT_EQ(session_token(), second_token);

  // The session's lifetime counts from the end of its sign-in.
  const auto released_at = cloud::session_clock(shell_.app()).now();
  std::ofstream(release) << "go";
  ASSERT_EQ(first.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(project_sessions_test::answer_text(first.get()), sans_and_mono.dump());
  EXPECT_EQ(session_token(), first_token);
  ASSERT_TRUE(session().has_value());
  // released_at was read before the release, so the expiry must be at least that reading plus the
  // lifetime.
  EXPECT_GE(session()->expires_at, released_at + cloud::credential_lifetime);
  EXPECT_EQ(sign_in_runs(), 2u);
}

}  // namespace
}  // namespace cloud_test
