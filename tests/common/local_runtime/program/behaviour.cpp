/*
 * Reads a behaviour file into a Behaviour, or into the first fault found as one line of text.
 * load_behaviour chooses the run key's own file or else default.json and parses it without
 * exceptions. flatten turns announce's members into dotted keys and rejects repeated and unknown
 * names. read_behaviour then converts each key with small validators that return either the value
 * or a message naming the key's path. The nested inspect, download, duplicate and turns values are
 * read by their own functions, which reject unknown members themselves, since flatten looks only
 * at top-level names.
 */
#include "behaviour.hpp"

#include <algorithm>
#include <array>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>

#include "bytes.hpp"

namespace stand_in {

namespace {

using Members = std::map<std::string, Json, std::less<>>;

// Top-level names accepted after flattening. A new key needs an entry here, with the array size
// raised, and a branch in read_behaviour; a name listed here with no branch there is accepted and
// then ignored.
constexpr std::array<std::string_view, 21> known_keys = {
    "turns",           "announce.delay_ms", "announce.hold_until",
    "announce.line",   "announce.hex",      "announce.exit_without_output",
    "flood_lines",     "stderr_text",       "stderr_bytes",
    "sources",         "sources_text",      "create",
    "on_stdin_eof",    "crash_after_ms",    "inspect",
    "max_lifetime_ms", "download",          "duplicate",
    "exit_on_request", "home_page",         "home_status",
};

using Fault = std::unexpected<std::string>;

// "announce": {...} and "announce.x" both become "announce.x".
std::expected<Members, std::string> flatten(const Json& document) {
  // An array such as [1], or a lone string, stops here.
  if (!document.is_object()) return Fault("a behaviour file holds one JSON object");
  Members members;
  auto add = [&](const std::string& name, const Json& value) -> std::expected<void, std::string> {
    // Fails when the name is already present, which catches {"announce.line": "a", "announce":
    // {"line": "b"}}, since both become announce.line.
    if (!members.emplace(name, value).second) return Fault(name + " is given twice");
    return {};
  };
  for (const auto& [name, value] : document.items()) {
    // Only announce is flattened; inspect, download, duplicate and turns keep their nested values
    // and check their own members.
    if (name == "announce") {
      if (!value.is_object()) return Fault("announce must be an object");
      for (const auto& [inner, inner_value] : value.items()) {
        if (auto added = add("announce." + inner, inner_value); !added) return Fault(added.error());
      }
    } else if (auto added = add(name, value); !added) {
      return Fault(added.error());
    }
  }
  // Checked after flattening, so a nested misspelling is named with its full dotted path
  // (announce.dely_ms). Members is sorted, so with several unknown keys the alphabetically first
  // is reported.
  for (const auto& [name, value] : members) {
    bool known = false;
    for (const std::string_view key : known_keys) known = known || key == name;
    if (!known) return Fault("unknown behaviour key " + name);
  }
  return members;
}

std::expected<Milliseconds, std::string> milliseconds(const Json& value, std::string_view name) {
  // Negative numbers and fractions are refused: -1 and 2.5 both fault.
  if (!value.is_number_integer() || value.get<long long>() < 0)
    return Fault(std::string(name) + " must be a whole number of milliseconds, 0 or more");
  return Milliseconds(value.get<long long>());
}

std::expected<int, std::string> exit_code(const Json& value, std::string_view name) {
  // 256 is refused; 255 is the largest code accepted.
  if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 255)
    return Fault(std::string(name) + " must be an exit code from 0 to 255");
  return value.get<int>();
}

// Signals whose default action ends a process and leaves no core dump.
std::expected<int, std::string> ending_signal(const Json& value, std::string_view name) {
  // A value is accepted only if it equals one of these eight macros, so 6 and 17 fault with the
  // key's path, such as turns[0].signal.
  constexpr std::array<int, 8> ending = {SIGHUP, SIGINT, SIGKILL, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM};
  if (!value.is_number_integer() || std::ranges::find(ending, value.get<long long>()) == ending.end())
    return Fault(std::string(name) + " must be one of the signals 1, 2, 9, 10, 12, 13, 14, 15");
  return value.get<int>();
}

std::expected<std::string, std::string> text(const Json& value, std::string_view name) {
  if (!value.is_string()) return Fault(std::string(name) + " must be a string");
  return value.get<std::string>();
}

// A non-string faults in text. Any digits from_hex cannot turn into bytes get this one message,
// whether a bad digit as in "0g" or an odd count as in "abc".
std::expected<std::string, std::string> hex_bytes(const Json& value, std::string_view name) {
  auto digits = text(value, name);
  if (!digits) return digits;
  auto bytes = from_hex(*digits);
  if (!bytes) return Fault(std::string(name) + " must be pairs of hexadecimal digits");
  return *bytes;
}

std::expected<StdinEofBehaviour, std::string> stdin_eof(const Json& value) {
  StdinEofBehaviour behaviour;
  // A default StdinEofBehaviour stands for exiting at end of input, so "exit" returns it
  // untouched.
  if (value == "exit") return behaviour;
  if (value == "ignore") {
    behaviour.action = StdinEofBehaviour::Action::ignore;
    return behaviour;
  }
  // The object must hold exactly that one member; {"exit_after_ms": 5, "x": 1} falls through to
  // the fault below, as does "stop".
  if (value.is_object() && value.size() == 1 && value.contains("exit_after_ms")) {
    auto after = milliseconds(value["exit_after_ms"], "on_stdin_eof.exit_after_ms");
    if (!after) return Fault(after.error());
    behaviour.action = StdinEofBehaviour::Action::exit_after;
    behaviour.after = *after;
    return behaviour;
  }
  return Fault(R"(on_stdin_eof must be "exit", "ignore" or {"exit_after_ms": N})");
}

std::expected<InspectBehaviour, std::string> inspect(const Json& value) {
  if (!value.is_object()) return Fault("inspect must be an object");
  InspectBehaviour behaviour;
  // flatten does not look inside inspect, so unknown members are refused here: {"exit": 3} gives
  // "unknown behaviour key inspect.exit".
  for (const auto& [name, member] : value.items()) {
    const std::string where = "inspect." + name;
    if (name == "stdout") {
      auto bytes = text(member, where);
      if (!bytes) return Fault(bytes.error());
      behaviour.stdout_bytes = *bytes;
    } else if (name == "stderr") {
      auto bytes = text(member, where);
      if (!bytes) return Fault(bytes.error());
      behaviour.stderr_bytes = *bytes;
    } else if (name == "exit_code") {
      auto code = exit_code(member, where);
      if (!code) return Fault(code.error());
      behaviour.exit_code = *code;
    } else if (name == "delay_ms") {
      auto delay = milliseconds(member, where);
      if (!delay) return Fault(delay.error());
      behaviour.delay = *delay;
    } else {
      return Fault("unknown behaviour key " + where);
    }
  }
  return behaviour;
}

std::expected<DownloadAnswer, std::string> download_answer(const Json& value, const std::string& where) {
  if (!value.is_object()) return Fault(where + " must be an object");
  // Checked before any member is read, so the conflict is reported whatever the members' order or
  // values.
  if (value.contains("body") && value.contains("body_hex")) return Fault(where + ": give body or body_hex, not both");
  // An empty object keeps every field's default.
  DownloadAnswer answer;
  for (const auto& [name, member] : value.items()) {
    const std::string inner = where + "." + name;
    if (name == "status") {
      if (!member.is_number_integer() || member.get<long long>() < 100 || member.get<long long>() > 599)
        return Fault(inner + " must be a status from 100 to 599");
      answer.status = member.get<int>();
    } else if (name == "body") {
      auto body = text(member, inner);
      if (!body) return Fault(body.error());
      answer.body = *body;
    } else if (name == "body_hex") {
      auto body = hex_bytes(member, inner);
      if (!body) return Fault(body.error());
      answer.body = *body;
    } else if (name == "headers") {
      if (!member.is_object()) return Fault(inner + " must be an object of name: value");
      // Each header value must be a string; headers are stored in the order the JSON object yields
      // them.
      for (const auto& [header, header_value] : member.items()) {
        auto header_text = text(header_value, inner + "." + header);
        if (!header_text) return Fault(header_text.error());
        answer.headers.emplace_back(header, *header_text);
      }
    } else {
      return Fault("unknown behaviour key " + inner);
    }
  }
  return answer;
}

std::expected<std::map<std::string, DownloadAnswer>, std::string> downloads(const Json& value) {
  if (!value.is_object()) return Fault("download must be an object of token: answer");
  std::map<std::string, DownloadAnswer> answers;
  for (const auto& [token, answer] : value.items()) {
    // Each token's key path, e.g. download.abc.status, goes into its faults.
    auto read = download_answer(answer, "download." + token);
    if (!read) return Fault(read.error());
    answers.emplace(token, *read);
  }
  return answers;
}

std::expected<CloudTurn, std::string> cloud_turn(const Json& value, const std::string& where) {
  if (!value.is_object()) return Fault(where + " must be an object");
  CloudTurn turn;
  // Text and hex forms are gathered apart and joined after the loop, text first, so a turn may
  // give both: stdout "ok" with stdout_hex "0a" writes "ok" and a line feed.
  std::string stdout_text, stdout_bytes, stderr_text, stderr_bytes;
  for (const auto& [name, member] : value.items()) {
    const std::string at = where + "." + name;
    std::expected<void, std::string> read;
    // Stores a parsed value, or keeps its fault for the check at the end of the iteration; an
    // unknown member returns directly instead.
    auto take = [&](auto parsed, auto& into) {
      if (parsed)
        into = *parsed;
      else
        read = Fault(parsed.error());
    };
    if (name == "stdout")
      take(text(member, at), stdout_text);
    else if (name == "stdout_hex")
      take(hex_bytes(member, at), stdout_bytes);
    else if (name == "stderr")
      take(text(member, at), stderr_text);
    else if (name == "stderr_hex")
      take(hex_bytes(member, at), stderr_bytes);
    else if (name == "exit_code")
      take(exit_code(member, at), turn.exit_code);
    else if (name == "signal")
      take(ending_signal(member, at), turn.signal);
    else if (name == "delay_ms")
      take(milliseconds(member, at), turn.delay);
    else if (name == "hold_until")
      take(text(member, at), turn.hold_until);
    else if (name == "keep_pipes_ms")
      take(milliseconds(member, at), turn.keep_pipes);
    else if (name == "browser_ms")
      take(milliseconds(member, at), turn.browser);
    else
      return Fault("unknown behaviour key " + at);
    if (!read) return Fault(read.error());
  }
  turn.stdout_bytes = stdout_text + stdout_bytes;
  turn.stderr_bytes = stderr_text + stderr_bytes;
  return turn;
}

std::expected<std::vector<CloudTurn>, std::string> cloud_turns(const Json& value) {
  // An empty array is refused, as is a value that is not an array.
  if (!value.is_array() || value.empty()) return Fault("turns must be a non-empty array");
  std::vector<CloudTurn> turns;
  for (std::size_t index = 0; index < value.size(); ++index) {
    auto turn = cloud_turn(value[index], "turns[" + std::to_string(index) + "]");
    if (!turn) return Fault(turn.error());
    turns.push_back(std::move(*turn));
  }
  return turns;
}

std::expected<DuplicateBehaviour, std::string> duplicate(const Json& value) {
  if (!value.is_object()) return Fault("duplicate must be an object");
  DuplicateBehaviour behaviour;
  for (const auto& [name, member] : value.items()) {
    const std::string where = "duplicate." + name;
    if (name == "status") {
      // Wider than the 100 to 599 of download and home_status: 999 passes, 42 faults.
      if (!member.is_number_integer() || member.get<long long>() < 100 || member.get<long long>() > 999)
        return Fault(where + " must be a status from 100 to 999");
      behaviour.status = member.get<int>();
    } else if (name == "body") {
      auto body = text(member, where);
      if (!body) return Fault(body.error());
      behaviour.body = *body;
    } else if (name == "create_copy") {
      if (!member.is_boolean()) return Fault(where + " must be true or false");
      behaviour.create_copy = member.get<bool>();
    } else if (name == "delay_ms") {
      auto delay = milliseconds(member, where);
      if (!delay) return Fault(delay.error());
      behaviour.delay = *delay;
    } else if (name == "hold_until") {
      auto file = text(member, where);
      if (!file) return Fault(file.error());
      behaviour.hold_until = *file;
    } else {
      return Fault("unknown behaviour key " + where);
    }
  }
  return behaviour;
}

// Each key read into its field; the first fault ends the reading.
std::expected<Behaviour, std::string> read_behaviour(const Members& members) {
  // stderr_text and stderr_bytes are read into locals and joined after the loop, text first,
  // whatever order the map visits them in.
  Behaviour behaviour;
  std::string stderr_text;
  std::string stderr_bytes;
  for (const auto& [name, value] : members) {
    std::expected<void, std::string> read;
    auto take = [&](auto parsed, auto& into) {
      if (parsed)
        into = *parsed;
      else
        read = Fault(parsed.error());
    };
    if (name == "announce.delay_ms")
      take(milliseconds(value, name), behaviour.announce.delay);
    else if (name == "announce.hold_until")
      take(text(value, name), behaviour.announce.hold_until);
    else if (name == "announce.line")
      take(text(value, name), behaviour.announce.line);
    else if (name == "announce.hex")
      take(hex_bytes(value, name), behaviour.announce.bytes);
    else if (name == "announce.exit_without_output")
      take(exit_code(value, name), behaviour.announce.exit_without_output);
    else if (name == "flood_lines") {
      // Any count from 0 up passes, with no upper bound.
      if (!value.is_number_integer() || value.get<long long>() < 0)
        read = Fault("flood_lines must be a count, 0 or more");
      else
        behaviour.flood_lines = value.get<long long>();
    } else if (name == "stderr_text")
      take(text(value, name), stderr_text);
    else if (name == "stderr_bytes")
      take(hex_bytes(value, name), stderr_bytes);
    else if (name == "sources")
      behaviour.sources = value;
    else if (name == "sources_text")
      take(text(value, name), behaviour.sources_text);
    else if (name == "create") {
      if (!value.is_boolean())
        read = Fault("create must be true or false");
      else
        behaviour.create = value.get<bool>();
    } else if (name == "on_stdin_eof")
      take(stdin_eof(value), behaviour.on_stdin_eof);
    else if (name == "crash_after_ms")
      take(milliseconds(value, name), behaviour.crash_after);
    else if (name == "inspect")
      take(inspect(value), behaviour.inspect);
    else if (name == "download")
      take(downloads(value), behaviour.downloads);
    else if (name == "turns")
      take(cloud_turns(value), behaviour.turns);
    else if (name == "max_lifetime_ms")
      take(milliseconds(value, name), behaviour.max_lifetime);
    else if (name == "duplicate")
      take(duplicate(value), behaviour.duplicate);
    else if (name == "exit_on_request")
      take(text(value, name), behaviour.exit_on_request);
    else if (name == "home_page")
      take(text(value, name), behaviour.home_page);
    else if (name == "home_status") {
      // 99 and 600 both fault.
      if (!value.is_number_integer() || value.get<long long>() < 100 || value.get<long long>() > 599)
        read = Fault("home_status must be a status from 100 to 599");
      else
        behaviour.home_status = value.get<int>();
    }
    if (!read) return Fault(read.error());
  }
  // The conflict is checked only after the loop, so a faulty value of either key is reported
  // first: {"sources": {}, "sources_text": 5} gives "sources_text must be a string".
  if (members.contains("sources") && members.contains("sources_text"))
    return Fault("give sources or sources_text, not both");
  // sources is taken as any JSON value without a check and carried on as its JSON indented by two
  // spaces in sources_text, so either key fills the same field.
  if (members.contains("sources")) behaviour.sources_text = behaviour.sources.dump(2);
  behaviour.stderr_bytes = stderr_text + stderr_bytes;
  return behaviour;
}

}  // namespace

std::expected<LoadedBehaviour, std::string> load_behaviour(const std::filesystem::path& control_folder,
                                                           const std::string& key) {
  // No control folder means defaults with no file named, which is how a run without control
  // follows nothing.
  if (control_folder.empty()) return LoadedBehaviour{};
  // Key "Book.ufo" tries Book.ufo.json, then default.json; an empty key tries only default.json.
  // Only the first file that exists is read, so a faulty own file is refused, not replaced by the
  // default.
  for (const std::string& name : {key.empty() ? std::string() : key + ".json", std::string("default.json")}) {
    if (name.empty()) continue;
    const std::filesystem::path file = control_folder / name;
    std::error_code absent;
    // An error while checking counts as absent, and the error_code overload does not throw.
    if (!std::filesystem::exists(file, absent)) continue;
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return Fault(file.string() + ": cannot be read");
    std::stringstream content;
    content << in.rdbuf();
    // No callback and no exceptions: bad JSON yields a discarded value instead of throwing.
    const Json document = Json::parse(content.str(), nullptr, false);
    if (document.is_discarded()) return Fault(file.string() + ": not JSON");
    auto members = flatten(document);
    // Every fault after the file is found starts with the file's path, so the reason names both
    // the file and the key.
    if (!members) return Fault(file.string() + ": " + members.error());
    auto behaviour = read_behaviour(*members);
    if (!behaviour) return Fault(file.string() + ": " + behaviour.error());
    // The followed file is named without its folder, e.g. "Own.ufo.json".
    return LoadedBehaviour{std::move(*behaviour), name};
  }
  // Neither file exists, so defaults apply with no file named.
  return LoadedBehaviour{};
}

}  // namespace stand_in
