/*
 * Tells the run's kind from its arguments and parses the argument shapes the runtime contract
 * allows. run_mode chooses the kind, and run_key gives the name that selects the behaviour file
 * and marks the records. The project parser walks the arguments with one cursor and accepts each
 * option only at its one position. An option that is out of order, repeated or missing, or that is
 * followed by extra arguments, is reported with its 1-based position or the piece that is missing.
 */
#include "arguments.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace stand_in {

namespace {

using Fault = std::unexpected<std::string>;

// Trailing slashes go first: "Fam/Book.ufo/" gives "Book.ufo"; a path without a slash is returned
// whole, and "/" stays "/".
std::string last_component(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> value_after(const Arguments& arguments, std::string_view option) {
  const auto found = std::find(arguments.begin(), arguments.end(), option);
  // Only the first occurrence counts; an option that is the last argument has no value and counts
  // as absent.
  if (found == arguments.end() || found + 1 == arguments.end()) return std::nullopt;
  return *(found + 1);
}

std::string quoted(const std::string& argument) { return "\"" + argument + "\""; }

}  // namespace

std::optional<std::string> cloud_mode(const Arguments& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  if (arguments.front() != "--cloud-login" && arguments.front() != "--cloud-refresh") return std::nullopt;
  return arguments.front().substr(2);
}

// --project anywhere wins over a --cloud- argument, and any argument starting with --cloud- makes
// a cloud run even when cloud_mode would refuse it, as with "--cloud-login extra".
RunMode run_mode(const Arguments& arguments) {
  if (std::find(arguments.begin(), arguments.end(), "--project") != arguments.end()) return RunMode::project;
  if (std::ranges::any_of(arguments, [](const std::string& argument) { return argument.starts_with("--cloud-"); }))
    return RunMode::cloud;
  if (!arguments.empty() && arguments.front() == "--inspect-import") return RunMode::inspection;
  return RunMode::unknown;
}

std::string run_key(const Arguments& arguments) {
  if (auto project = value_after(arguments, "--project")) return last_component(*project);
  if (auto file = value_after(arguments, "--inspect-import")) return last_component(*file);
  if (auto mode = cloud_mode(arguments)) return *mode;
  return {};
}

std::expected<ProjectArguments, std::string> parse_project_arguments(const Arguments& arguments) {
  ProjectArguments parsed;
  std::size_t at = 0;
  auto next_is = [&](std::string_view option) { return at < arguments.size() && arguments[at] == option; };
  // Does nothing when the option is not next, so each option may be absent; when present it
  // consumes the option and its value together.
  auto take_value = [&](std::string_view option, std::optional<std::string>& into) -> std::expected<void, std::string> {
    if (!next_is(option)) return {};
    if (at + 1 >= arguments.size()) return Fault(std::string(option) + " has no value");
    into = arguments[at + 1];
    at += 2;
    return {};
  };

  if (next_is("--open-existing")) {
    parsed.open_existing = true;
    ++at;
  }
  // Each option is tried once at the cursor in contract order, so one given out of order is left
  // unconsumed and reported below. For example, "--charset x --destination y --project P" stops at
  // argument 3, "--destination".
  for (const std::string_view option : {"--destination", "--charset", "--import-file"}) {
    std::optional<std::string>& into = option == "--destination" ? parsed.destination
                                       : option == "--charset"   ? parsed.charset
                                                                 : parsed.import_file;
    if (auto taken = take_value(option, into); !taken) return Fault(taken.error());
  }

  static constexpr std::array<std::string_view, 4> options = {"--open-existing", "--destination", "--charset",
                                                              "--import-file"};
  if (!next_is("--project")) {
    if (at >= arguments.size()) return Fault("--project is missing");
    const std::string& found = arguments[at];
    const bool an_option = std::find(options.begin(), options.end(), found) != options.end();
    return Fault("argument " + std::to_string(at + 1) + " is " + quoted(found) + " where " +
                 (an_option ? "only --project may follow: the options come in the order "
                              "--open-existing, --destination, --charset, --import-file, each at most once"
                            : "--project was expected"));
  }
  if (at + 1 >= arguments.size()) return Fault("--project has no value");
  parsed.project = arguments[at + 1];
  at += 2;

  if (!next_is("--port")) return Fault("--port must follow the project path");
  if (at + 1 >= arguments.size()) return Fault("--port has no value");
  // Only the literal "0" is accepted, not "00" or any other port.
  if (arguments[at + 1] != "0") return Fault("--port must be \"0\", not " + quoted(arguments[at + 1]));
  at += 2;

  if (!next_is("--parent-stdin")) return Fault("--parent-stdin must follow --port 0");
  ++at;
  // Anything after --parent-stdin is refused with its 1-based position.
  if (at < arguments.size())
    return Fault("argument " + std::to_string(at + 1) + " is " + quoted(arguments[at]) +
                 " after --parent-stdin, which must be the last");
  return parsed;
}

std::expected<std::string, std::string> parse_inspection_arguments(const Arguments& arguments) {
  // Exactly two arguments, so an inspection run takes no other options.
  if (arguments.size() != 2 || arguments[0] != "--inspect-import")
    return Fault("an inspection run takes exactly --inspect-import and the font file, got " +
                 std::to_string(arguments.size()) + " arguments");
  return arguments[1];
}

}  // namespace stand_in
