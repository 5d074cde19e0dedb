// test_cloud_service, the stand-in service as a program of its own: it tells
// its port first, serves the projects it was given to the credential it was
// given, logs each request as a JSON line without the credential, and ends
// when its standard input ends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cloud/bearer_credential.hpp"
#include "common/temp_dir.hpp"
#include "support/process/spawn.hpp"

namespace {

using Json = nlohmann::ordered_json;

// The accepted credential; the log test searches each line for this run of characters.
const std::string token(64, 'a');

// Runs the service program with standard input and output piped; closing the input is what ends
// it.
class ServiceProgram {
 public:
  explicit ServiceProgram(std::vector<std::string> args) {
    support::process::Command command;
    command.program = VANTO_TEST_CLOUD_SERVICE;
    command.args = std::move(args);
    command.stdin_mode = support::process::Stdio::piped;
    command.stdout_mode = support::process::Stdio::piped;
    auto child = support::process::spawn(command);
    if (!child) {
      ADD_FAILURE() << child.error();
      return;
    }
    child_ = std::move(*child);
    input_ = child_->take_stdin();
    output_ = child_->take_stdout();
  }
  ~ServiceProgram() {
    if (!child_) return;
    // Kills the child only if try_wait succeeded and reports it still running, then waits so no
    // child outlives the test.
    if (auto ended = child_->try_wait(); ended && !*ended) (void)child_->kill();
    (void)child_->wait();
  }

  // Standard output up to its first line feed.
  std::string first_line() {
    // Reads one byte at a time so nothing past the line is consumed; returns an empty string when
    // spawning failed or the output ends first.
    std::string line;
    std::array<char, 1> byte{};
    while (output_ && !line.ends_with('\n')) {
      auto count = output_->read(byte);
      if (!count || *count == 0) break;
      line += byte[0];
    }
    return line;
  }
  void close_input() { input_.reset(); }
  std::optional<int> exit_status() {
    if (!child_) return std::nullopt;
    auto status = child_->wait();
    return status ? std::optional<int>(*status) : std::nullopt;
  }

 private:
  std::optional<support::process::Child> child_;
  std::optional<support::process::WritePipe> input_;
  std::optional<support::process::ReadPipe> output_;
};

// Parses without exceptions, so a malformed line becomes a discarded value rather than aborting
// the test.
std::vector<Json> log_lines(const std::filesystem::path& file) {
  std::vector<Json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line, nullptr, false));
  return lines;
}

TEST(CloudServiceProgram, ServesItsProjectsToItsCredentialLogsEachRequestAndEndsWithItsInput) {
  test_support::TempDir scratch;
  const Json projects = Json::parse(R"([{"uid": "abc", "name": "Sans", "access": "owner", "files": ["a.ufo"]}])");
  // Two accepted tokens, one per line: a run of 'c' and the shared 'a' token.
  std::ofstream(scratch / "tokens") << std::string(64, 'c') << "\n" << token << "\n";
  ServiceProgram program({"--token-file", (scratch / "tokens").string(), "--projects", projects.dump(), "--log",
                          (scratch / "log").string()});
  const std::string line = program.first_line();
  // A full line must arrive before the port is parsed, so a partial number is never used.
  ASSERT_TRUE(line.ends_with("\n")) << line;
  const int port = std::stoi(line);

  httplib::Client client("127.0.0.1", port);
  auto signed_in = client.Get("/desktop/client/fonts", {{"authorization", cloud::bearer_credential(token)}});
  ASSERT_TRUE(signed_in);
  EXPECT_EQ(signed_in->status, 200);
  EXPECT_EQ(Json::parse(signed_in->body, nullptr, false), (Json{{"projects", projects}}));
  // The 'b' credential is not in the token file, so it gets a 401 but is still logged.
  auto stranger =
      client.Get("/desktop/client/fonts", {{"authorization", cloud::bearer_credential(std::string(64, 'b'))}});
  ASSERT_TRUE(stranger);
  EXPECT_EQ(stranger->status, 401);

  // Closing input makes the program's read return zero, so it exits with 0; each log line was
  // already flushed by endl.
  program.close_input();
  EXPECT_EQ(program.exit_status(), 0);
  const auto logged = log_lines(scratch / "log");
  ASSERT_EQ(logged.size(), 2u);
  for (std::size_t index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(logged[index]["method"], "GET");
    EXPECT_EQ(logged[index]["target"], "/desktop/client/fonts");
    EXPECT_EQ(logged[index]["accepted"], index == 0);
    EXPECT_THAT(logged[index]["header_lines"], ::testing::Contains("Authorization: (left out)"));
    // Neither credential's characters may appear anywhere in its logged line, header values
    // included.
    EXPECT_EQ(logged[index].dump().find(std::string(64, index == 0 ? 'a' : 'b')), std::string::npos)
        << "the credential is in the log";
  }
}

// A non-array projects value, an option without a value, an unreadable token file and an unknown
// option all end with status 2 before any port is printed.
TEST(CloudServiceProgram, RefusesACallItCannotFollow) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--projects", "{}"}, {"--token-file"}, {"--token-file", "/nonexistent/tokens"}, {"--port", "80"}}) {
    SCOPED_TRACE(args.front());
    ServiceProgram program(args);
    EXPECT_EQ(program.first_line(), "");
    EXPECT_EQ(program.exit_status(), 2);
  }
}

}  // namespace
