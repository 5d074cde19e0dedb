// test_cloud_service: the stand-in cloud service as a program of its own, for
// trying the shell by hand (scripts/run_built starts it for a try-out).
//
//   test_cloud_service [--token-file FILE]... [--projects JSON] [--log FILE]
//
// It listens on 127.0.0.1 at a port of the system's choosing and writes that
// port as the first line of its standard output; then it serves until its
// standard input ends (its starter closed it, or went away), or a signal ends
// it. --token-file: a file whose lines are credentials it accepts (a file
// rather than the command line, which every user of the machine can read in
// the process list); --projects: the
// JSON array GET /desktop/client/fonts answers; --log: where each request
// goes as a JSON line (standard output when not given): method, target,
// header lines with the credential's value left out, the body's size and
// whether the credential was accepted.

#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cloud_service/cloud_service.hpp"

namespace {

using test_support::cloud_service::CloudService;
using test_support::cloud_service::Json;
using test_support::cloud_service::ServiceRequest;

struct Options {
  std::vector<std::string> tokens;
  Json projects = Json::array();
  std::optional<std::string> log;
};

std::optional<Options> read_options(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string_view name = argv[index];
    if (index + 1 >= argc) return std::nullopt;
    const std::string value = argv[++index];
    if (name == "--token-file") {
      std::ifstream file(value);
      if (!file) return std::nullopt;
      for (std::string token; std::getline(file, token);)
        if (!token.empty()) options.tokens.push_back(token);
    } else if (name == "--projects") {
      options.projects = Json::parse(value, nullptr, false);
      if (!options.projects.is_array()) return std::nullopt;
    } else if (name == "--log") {
      options.log = value;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

bool is_credential(const std::string& line) {
  static constexpr std::string_view name = "authorization:";
  if (line.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
  }
  return true;
}

Json log_line(const ServiceRequest& request, bool accepted) {
  Json headers = Json::array();
  for (const std::string& line : request.header_lines)
    headers.push_back(is_credential(line) ? std::string("Authorization: (left out)") : line);
  return {{"method", request.method},
          {"target", request.target},
          {"header_lines", headers},
          {"body_bytes", request.body.size()},
          {"accepted", accepted}};
}

void wait_for_end_of_input() {
  std::array<char, 4096> buffer{};
  while (true) {
    const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (count == 0 || (count < 0 && errno != EINTR)) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A reader of the log that has gone is a failed write, not the end.
  std::signal(SIGPIPE, SIG_IGN);
  const auto options = read_options(argc, argv);
  if (!options) {
    std::cerr << "usage: test_cloud_service [--token-file FILE]... [--projects JSON-ARRAY] [--log FILE]\n";
    return 2;
  }
  std::ofstream log_file;
  if (options->log) {
    log_file.open(*options->log, std::ios::app);
    if (!log_file) {
      std::cerr << "test_cloud_service: cannot write " << *options->log << "\n";
      return 1;
    }
  }
  std::ostream& log = options->log ? static_cast<std::ostream&>(log_file) : std::cout;

  CloudService service;
  for (const std::string& token : options->tokens) service.accept_token(token);
  service.set_projects(options->projects);
  service.on_request([&log](const ServiceRequest& request, bool accepted) {
    log << log_line(request, accepted).dump(-1, ' ', false, Json::error_handler_t::replace) << std::endl;
  });
  std::cout << service.port() << std::endl;
  wait_for_end_of_input();
  return 0;
}
