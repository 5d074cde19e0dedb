// save_cloud_export through the shell's dispatcher, signed in through
// cloud_projects: the caller and the arguments before anything is sent, the
// download request, what the service's answer must be, and the save that
// follows only a good download.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cloud_commands_fixture.hpp"
#include "framework/dialogs/dialog_options.hpp"

namespace cloud_test {
namespace {

namespace fs = std::filesystem;
using framework::dialogs::FileDialogKind;
using framework::dialogs::FilePath;
using support::Json;
using test_support::cloud_service::RouteAnswer;

// The explicit length keeps the embedded NUL byte, which a plain C-string literal would stop at.
// This way the saved file is compared byte for byte, including a zero byte.
const std::string font_bytes = std::string("OTTO\0\x01\x02", 7) + "font";

// The defaults are a valid format and name, so each case changes only the argument under test.
Json export_arguments(const std::string& ticket, const std::string& format = "otf", const std::string& name = "Sans") {
  return Json{{"ticket", ticket}, {"format", format}, {"name", name}};
}

std::string read_bytes(const fs::path& path) {
  // The file is read in binary mode so that the comparison with font_bytes sees every byte
  // unchanged.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t entries_in(const fs::path& folder) {
  // Counting the folder's entries catches any extra file, such as a temporary one, left next to
  // the target.
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// `count` copies of `part`.
std::string repeated(const std::string& part, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += part;
  return text;
}

class SaveCloudExport : public CloudCommandsTest {
 protected:
  void SetUp() override {
    // Every test starts with an empty project list, an export route that answers font_bytes, a
    // cloud-abc view on its editor URL, and an existing exports folder for the save.
    CloudCommandsTest::SetUp();
    service_.set_projects(Json::array());
    service_.set_export(font_bytes);
    add_webview("launcher", "cloud-abc", "vanto-cloud://localhost/edit/abc");
    target_ = shell_.resources() / "exports" / "Sans.otf";
    fs::create_directories(target_.parent_path());
  }

  // Listing projects signs in, and the empty list set up above comes back as "[]".
  void sign_in() { ASSERT_EQ(call("launcher", "cloud_projects"), "[]"); }

  std::string save(const framework::Label& caller, Json arguments) {
    return call(caller, "save_cloud_export", std::move(arguments));
  }

  // This scripts the answer of the next save dialog. cancel() scripts no path, which the command
  // answers with "false" after the download.
  void choose(const fs::path& target) {
    shell_.platform().script_file_dialog(FileDialogKind::save_file, std::optional<FilePath>(FilePath{target}));
  }
  void cancel() { shell_.platform().script_file_dialog(FileDialogKind::save_file, std::optional<FilePath>()); }
  std::vector<framework::dialogs::FileDialogOptions> dialogs() const { return shell_.platform().file_dialogs_shown(); }

  // The export requests the service saw.
  std::vector<test_support::cloud_service::ServiceRequest> downloads() const {
    std::vector<test_support::cloud_service::ServiceRequest> found;
    // Only export requests are kept, so the sign-in and project listing do not count as downloads.
    for (auto& request : service_.requests()) {
      if (request.path == "/desktop/client/export") found.push_back(request);
    }
    return found;
  }

  void answer_export_with(RouteAnswer answer) { service_.override_route("/desktop/client/export", std::move(answer)); }

  fs::path target_;
};

TEST_F(SaveCloudExport, ADownloadedFontIsSavedWhereTheUserChooses) {
  sign_in();
  choose(target_);
  // "true" means the file was written. The request is a single GET with no body whose query puts
  // the uid from the caller's label before the ticket.
  EXPECT_EQ(save("cloud-abc", export_arguments("T-1")), "true");
  EXPECT_EQ(read_bytes(target_), font_bytes);
  EXPECT_EQ(entries_in(target_.parent_path()), 1u);

  const auto requests = downloads();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].query, "uid=abc&ticket=T-1");
  EXPECT_EQ(requests[0].body, "");

  const auto shown = dialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Save exported font");
  // The suggested file name is the name plus the format as its extension, and the dialog has no
  // parent window.
  EXPECT_EQ(shown[0].file_name, "Sans.otf");
  EXPECT_EQ(shown[0].parent, std::nullopt);
}

TEST_F(SaveCloudExport, OnlyACloudEditorMayExportAndItIsAskedFirst) {
  sign_in();
  add_webview("launcher", "editor-1");
  add_webview("launcher", "cloud-");
  add_webview("launcher", "cloud-" + std::string(65, 'a'));
  add_webview("launcher", "Cloud-abc");
  add_webview("launcher", "cloud-a.b");
  // The callers are a launcher page, an editor, "cloud-" with an empty uid, a 65-byte uid, a
  // capital C and a uid with a dot; the first four and the last are added to the launcher window
  // above. The second call's empty ticket and upper-case format would each be refused too, so the
  // caller error shows the caller is checked first.
  const std::vector<std::string> callers = {"launcher",  "editor-1", "cloud-", "cloud-" + std::string(65, 'a'),
                                            "Cloud-abc", "cloud-a.b"};
  for (const auto& caller : callers) {
    EXPECT_EQ(save(caller, export_arguments("T-1")), "error: Cloud editor required") << caller;
    // Before the ticket and the format.
    EXPECT_EQ(save(caller, export_arguments("", "OTF")), "error: Cloud editor required") << caller;
  }
  // A 64-byte uid is the longest accepted, and it is carried into the query unchanged.
  add_webview("launcher", "cloud-" + std::string(64, 'a'));
  choose(target_);
  EXPECT_EQ(save("cloud-" + std::string(64, 'a'), export_arguments("T-1")), "true");
  ASSERT_EQ(downloads().size(), 1u);
  EXPECT_EQ(downloads()[0].query, "uid=" + std::string(64, 'a') + "&ticket=T-1");
}

TEST_F(SaveCloudExport, TicketsAreCountedInBytesAndFormatsMatchExactly) {
  sign_in();
  struct Case {
    std::string ticket;
    std::string format;
    bool accepted;
  };
  const std::string euro = "\xe2\x82\xac";  // three bytes
  // The ticket limit is 2048 bytes: 682 euro signs are 2046 bytes and pass, while 683 are 2049 and
  // fail, so the count is in bytes and not characters. Formats must be one of the lower-case names
  // exactly, with no spaces.
  const std::vector<Case> cases = {
      {std::string(2048, 't'), "otf", true},
      {std::string(2049, 't'), "otf", false},
      {repeated(euro, 682), "otf", true},
      {repeated(euro, 683), "otf", false},
      {"", "otf", false},
      {"T", "OTF", false},
      {"T", "woff3", false},
      {"T", "", false},
      {"T", " otf", false},
      {"T", "ttf", true},
      {"T", "woff", true},
      {"T", "woff2", true},
      {"T", "zip", true},
  };
  std::size_t sent = 0;
  for (const auto& c : cases) {
    // Accepted cases cancel the dialog, so each one answers "false" after exactly one download. A
    // refused case must leave the download count where it was.
    if (c.accepted) cancel();
    const std::string answer = save("cloud-abc", export_arguments(c.ticket, c.format));
    if (c.accepted) {
      EXPECT_EQ(answer, "false") << c.ticket.size() << " " << c.format;
      ++sent;
    } else {
      EXPECT_EQ(answer, "error: Invalid cloud export") << c.ticket.size() << " " << c.format;
    }
    EXPECT_EQ(downloads().size(), sent) << c.ticket.size() << " " << c.format;
  }
}

TEST_F(SaveCloudExport, TheTicketIsFormEncodedAfterTheUid) {
  sign_in();
  cancel();
  // The expected query shows form encoding: a space becomes "+", "&", "=", "/", the UTF-8 bytes,
  // "~", "+" and "%" are percent-encoded, and "*", "-", "." and "_" are kept.
  ASSERT_EQ(save("cloud-abc", export_arguments("a b&c=d/\xc3\xa9*-._~+%")), "false");
  ASSERT_EQ(downloads().size(), 1u);
  EXPECT_EQ(downloads()[0].query, "uid=abc&ticket=a+b%26c%3Dd%2F%C3%A9*-._%7E%2B%25");
}

TEST_F(SaveCloudExport, AFailedDownloadShowsItsStatusAndNoDialog) {
  struct Case {
    std::optional<int> status;  // none: no session yet
    std::string shown;
  };
  // The first case runs before any sign-in, so the command itself reports 401. Later cases sign in
  // once. 599 has no reason phrase, and a 301 with a Location header is shown as 502, so the
  // redirect is not followed.
  const std::vector<Case> cases = {
      {std::nullopt, "401 Unauthorized"}, {404, "404 Not Found"},   {599, "599 <unknown status code>"},
      {500, "500 Internal Server Error"}, {301, "502 Bad Gateway"},
  };
  for (const auto& c : cases) {
    if (c.status) {
      if (!session()) sign_in();
      answer_export_with({.status = *c.status,
                          .header_lines = {"Content-Type: application/json", "Location: /elsewhere"},
                          .body = "{}"});
    }
    EXPECT_EQ(save("cloud-abc", export_arguments("T")),
              "error: Could not download the exported font (" + c.shown + ").");
  }
  // No case reached the save dialog.
  EXPECT_THAT(dialogs(), ::testing::IsEmpty());
}

TEST_F(SaveCloudExport, OnlyAnOctetStreamWithABodyIsAFont) {
  sign_in();
  struct Case {
    std::vector<std::string> header_lines;
    std::string body;
    std::string answer;
  };
  const std::string invalid = "error: Invalid font download.";
  // Parameters after ";" are accepted, even an empty one, but a space before the ";" is not. An
  // empty body is refused. The mixed-case type gets the download error and not "Invalid font
  // download".
  const std::vector<Case> cases = {
      {{"Content-Type: application/octet-stream; charset=binary"}, font_bytes, "false"},
      {{"Content-Type: application/octet-stream;"}, font_bytes, "false"},
      {{"Content-Type: application/octet-stream ;x"}, font_bytes, invalid},
      {{"Content-Type: application/octet-stream"}, "", invalid},
      // Counts as none (a byte outside visible ASCII), which reaches the
      // command as application/json.
      {{"Content-Type: application/octet-stream\xC3\xA9"}, font_bytes, invalid},
      {{"Content-Type: application/json"}, font_bytes, invalid},
      {{"Content-Type: Application/Octet-Stream"},
       font_bytes,
       "error: Could not download the exported font (502 Bad Gateway)."},
  };
  for (const auto& c : cases) {
    answer_export_with({.status = 200, .header_lines = c.header_lines, .body = c.body});
    if (c.answer == "false") cancel();
    const std::size_t shown = dialogs().size();
    EXPECT_EQ(save("cloud-abc", export_arguments("T")), c.answer) << ::testing::PrintToString(c.header_lines);
    // The dialog count grows by one only for the cases that answer "false", so a refused download
    // never opens the dialog.
    EXPECT_EQ(dialogs().size(), shown + (c.answer == "false" ? 1 : 0)) << ::testing::PrintToString(c.header_lines);
  }
}

TEST_F(SaveCloudExport, TheNameIsFilteredAndTrimmedForTheDialog) {
  sign_in();
  struct Case {
    std::string name;
    std::string format;
    std::string file_name;
  };
  // An empty name falls back to "Font". "/" and "?" are dropped and the outer spaces trimmed while
  // the inner double space is kept. A name made only of dots and slashes also falls back to
  // "Font".
  const std::vector<Case> cases = {
      {"", "woff2", "Font.woff2"},
      {"  My/Font?  Bold  ", "otf", "MyFont  Bold.otf"},
      {"../..", "zip", "Font.zip"},
  };
  for (const auto& c : cases) {
    cancel();
    EXPECT_EQ(save("cloud-abc", export_arguments("T", c.format, c.name)), "false") << c.name;
    EXPECT_EQ(dialogs().back().file_name, c.file_name) << c.name;
  }
}

TEST_F(SaveCloudExport, ASaveErrorIsTheAnswer) {
  sign_in();
  shell_.platform().script_file_dialog(FileDialogKind::save_file,
                                       std::optional<FilePath>(FilePath{std::string("https://example.com/a.otf")}));
  // A URL chosen in the dialog is refused as a path. A target in a missing folder answers with the
  // filesystem's error, matched by prefix because the rest of the message can vary.
  EXPECT_EQ(save("cloud-abc", export_arguments("T")), "error: URL is not a valid path");
  choose(target_.parent_path() / "missing" / "Sans.otf");
  EXPECT_THAT(save("cloud-abc", export_arguments("T")), ::testing::StartsWith("error: No such file or directory"));
}

}  // namespace
}  // namespace cloud_test
