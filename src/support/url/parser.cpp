/*
 * Parses URL text into a UrlRecord with a state machine that reads one character at a time. Each
 * state fills part of the record and picks the next state. parse_record trims the input, drops
 * tabs and newlines, and runs the machine from the scheme state, taking missing parts from an
 * optional base record. parse_into runs the same machine in setter mode to replace one part of an
 * existing record, starting at the scheme, path or query state. Host, port and path pieces go to
 * parse_host, the path helpers and the percent-encoding helpers as each part ends.
 */
#include "support/url/parser.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "support/url/errors.hpp"
#include "support/url/host.hpp"
#include "support/url/path.hpp"
#include "support/url/percent_encoding.hpp"

namespace support::url::detail {

namespace {

enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// The input position past the last character; states see it as a
// character of its own so that each can finish its part.
constexpr int end_of_input = -1;

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
char to_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

std::string without_tabs_and_newlines(std::string_view input) {
  std::string cleaned;
  cleaned.reserve(input.size());
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  return cleaned;
}

std::string_view trim_controls_and_spaces(std::string_view input) {
  auto is_control_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_control_or_space(input.back())) input.remove_suffix(1);
  return input;
}

std::unexpected<std::string> failure(std::string_view text) { return fail(std::string(text)); }

// Each state looks at one character and may move to another state. A state
// that steps the pointer back (--pointer_) hands the same character to the
// next state; the end of input is seen as a character too. A setter's run
// (is_setter_) edits an existing URL: it stays within its part, so '?' and
// '#' no longer end a path, nor '#' a query.
class StateMachine {
 public:
  // url is filled in place and must outlive the machine. base may be null: each state that reads
  // it is reached only after a check that base is present, and setter runs start at states that
  // never lead there.
  StateMachine(std::string input, const UrlRecord* base, UrlRecord& url, State start, bool is_setter)
      : input_(std::move(input)), base_(base), url_(url), state_(start), is_setter_(is_setter) {}

  Status run() {
    while (true) {
      // Each character, and the end-of-input position after the last one, goes to the current
      // state. A failing state ends the run with its error.
      TRY_ASSIGN(const Step step, run_state(current()));
      if (step == Step::stop) return ok();
      // The end-of-input position is the last one a state sees. A state that moved the pointer to
      // -1 resumes at index 0 after the increment.
      if (pointer_ == static_cast<std::ptrdiff_t>(input_.size())) return ok();
      ++pointer_;
    }
  }

 private:
  // Most states go on to the next character; a setter stops when its part
  // is done.
  enum class Step { next, stop };

  int at(std::ptrdiff_t index) const {
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(input_.size())) return end_of_input;
    return static_cast<unsigned char>(input_[static_cast<std::size_t>(index)]);
  }
  int current() const { return at(pointer_); }
  std::string_view remaining() const { return std::string_view(input_).substr(static_cast<std::size_t>(pointer_) + 1); }
  std::string_view from_current() const { return std::string_view(input_).substr(static_cast<std::size_t>(pointer_)); }

  bool special() const { return is_special(url_); }
  // A backslash is a separator only in special URLs; elsewhere it is an ordinary character.
  bool is_slash(int c) const { return c == '/' || (special() && c == '\\'); }
  bool ends_authority(int c) const { return c == end_of_input || is_slash(c) || c == '?' || c == '#'; }

  // Both starts replace any query or fragment the record held, including one copied from the base,
  // with an empty one that later states append to.
  void start_query() {
    url_.query = std::string();
    state_ = State::query;
  }
  void start_fragment() {
    url_.fragment = std::string();
    state_ = State::fragment;
  }

  Result<Step> run_state(int c) {
    switch (state_) {
      case State::scheme_start:
        return scheme_start(c);
      case State::scheme:
        return scheme(c);
      case State::no_scheme:
        return no_scheme(c);
      case State::special_relative_or_authority:
        return special_relative_or_authority(c);
      case State::path_or_authority:
        return path_or_authority(c);
      case State::relative:
        return relative(c);
      case State::relative_slash:
        return relative_slash(c);
      case State::special_authority_slashes:
        return special_authority_slashes(c);
      case State::special_authority_ignore_slashes:
        return special_authority_ignore_slashes(c);
      case State::authority:
        return authority(c);
      case State::host:
        return host(c);
      case State::port:
        return port(c);
      case State::file:
        return file(c);
      case State::file_slash:
        return file_slash(c);
      case State::file_host:
        return file_host(c);
      case State::path_start:
        return path_start(c);
      case State::path:
        return path(c);
      case State::opaque_path:
        return opaque_path(c);
      case State::query:
        return query(c);
      case State::fragment:
        return fragment(c);
    }
    return Step::stop;
  }

  Result<Step> scheme_start(int c) {
    if (is_ascii_alpha(c)) {
      buffer_ += to_lower(c);
      state_ = State::scheme;
    } else if (!is_setter_) {
      state_ = State::no_scheme;
      --pointer_;
    } else {
      return failure(error_text::invalid_scheme);
    }
    return Step::next;
  }

  Result<Step> scheme(int c) {
    if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
      buffer_ += to_lower(c);
      return Step::next;
    }
    if (c != ':') {
      if (is_setter_) return failure(error_text::invalid_scheme);
      // No scheme after all: read the input again as a relative URL.
      buffer_.clear();
      state_ = State::no_scheme;
      // After run's increment, the pointer -1 becomes 0, so no_scheme sees the first character
      // again. For example, "a/b" arrives here at '/'.
      pointer_ = -1;
      return Step::next;
    }
    if (is_setter_) {
      // The scheme a URL already has is no change, even where a change would
      // be refused (a file URL with an empty host).
      if (buffer_ == url_.scheme) return Step::stop;
      // Special and other URLs differ in shape, so one never becomes the other.
      if (is_special(url_) != is_special_scheme(buffer_)) return failure(error_text::cannot_change_scheme);
      // A file URL can hold neither credentials nor a port, so a URL that has either cannot become
      // one.
      if (buffer_ == "file" && (includes_credentials(url_) || url_.port)) {
        return failure(error_text::cannot_change_scheme);
      }
      if (url_.scheme == "file" && url_.host && url_.host->empty()) return failure(error_text::cannot_change_scheme);
    }
    url_.scheme = buffer_;
    if (is_setter_) {
      // A port equal to the new scheme's default is dropped, for example http with port 443
      // changed to https.
      if (url_.port == default_port(url_.scheme)) url_.port.reset();
      return Step::stop;
    }
    buffer_.clear();
    // The next state depends on the scheme. A file scheme, a special scheme that matches the
    // base's, any other special scheme and a non-special one followed by '/' each have their own
    // state. Anything else, such as "mailto:x", gets an opaque path.
    if (url_.scheme == "file") {
      state_ = State::file;
    } else if (special() && base_ && base_->scheme == url_.scheme) {
      state_ = State::special_relative_or_authority;
    } else if (special()) {
      state_ = State::special_authority_slashes;
    } else if (remaining().starts_with('/')) {
      state_ = State::path_or_authority;
      ++pointer_;
    } else {
      url_.path.clear();
      url_.has_opaque_path = true;
      state_ = State::opaque_path;
    }
    return Step::next;
  }

  Result<Step> no_scheme(int c) {
    if (!base_) return failure(error_text::relative_url_without_base);
    // An opaque-path base admits only a fragment. "#f" against "mailto:x" keeps the base's scheme,
    // path and query and starts a new fragment.
    if (base_->has_opaque_path) {
      if (c != '#') return failure(error_text::relative_url_with_opaque_base);
      url_.scheme = base_->scheme;
      url_.path = base_->path;
      url_.has_opaque_path = true;
      url_.query = base_->query;
      start_fragment();
    } else {
      state_ = base_->scheme == "file" ? State::file : State::relative;
      --pointer_;
    }
    return Step::next;
  }

  Result<Step> special_relative_or_authority(int c) {
    // Two slashes start a new authority. Otherwise the input is read relative to the base, and
    // this character goes to relative.
    if (c == '/' && remaining().starts_with('/')) {
      state_ = State::special_authority_ignore_slashes;
      ++pointer_;
    } else {
      state_ = State::relative;
      --pointer_;
    }
    return Step::next;
  }

  Result<Step> path_or_authority(int c) {
    if (c == '/') {
      state_ = State::authority;
    } else {
      state_ = State::path;
      --pointer_;
    }
    return Step::next;
  }

  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  Result<Step> relative(int c) {
    url_.scheme = base_->scheme;
    if (is_slash(c)) {
      state_ = State::relative_slash;
      return Step::next;
    }
    // Without a leading slash, the base's authority, path and query carry over. "?q" then replaces
    // only the query and "#f" only the fragment. Other text drops the query and calls shorten_path
    // on the copied path before new segments are appended.
    copy_authority_from_base();
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == '?') {
      start_query();
    } else if (c == '#') {
      start_fragment();
    } else if (c != end_of_input) {
      url_.query.reset();
      shorten_path(url_);
      state_ = State::path;
      --pointer_;
    }
    return Step::next;
  }

  Result<Step> relative_slash(int c) {
    // After one slash, a second slash (or a backslash in special URLs) starts a new authority.
    // Anything else keeps the base's authority and begins an absolute path.
    if (special() && (c == '/' || c == '\\')) {
      state_ = State::special_authority_ignore_slashes;
    } else if (c == '/') {
      state_ = State::authority;
    } else {
      copy_authority_from_base();
      state_ = State::path;
      --pointer_;
    }
    return Step::next;
  }

  Result<Step> special_authority_slashes(int c) {
    state_ = State::special_authority_ignore_slashes;
    if (c == '/' && remaining().starts_with('/')) {
      ++pointer_;
    } else {
      --pointer_;
    }
    return Step::next;
  }

  Result<Step> special_authority_ignore_slashes(int c) {
    if (c != '/' && c != '\\') {
      state_ = State::authority;
      --pointer_;
    }
    return Step::next;
  }

  // Collects everything up to the end of the authority; an '@' turns what
  // came before it into user name and password. The host is then read
  // again from where the user information ended.
  Result<Step> authority(int c) {
    if (c == '@') {
      // A second '@' is put back as "%40" at the front of the buffer. The earlier '@' thus becomes
      // part of the user information, and only the last '@' ends it.
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (char byte : buffer_) {
        // Only the first ':' separates user name from password; later ones are encoded into the
        // password.
        if (byte == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        append_percent_encoded(password_token_seen_ ? url_.password : url_.username, byte, EncodeSet::userinfo);
      }
      buffer_.clear();
    } else if (ends_authority(c)) {
      if (at_sign_seen_ && buffer_.empty()) return failure(error_text::empty_host);
      // Moves back over the collected text and one more. After run's increment, host starts at the
      // first host character: the one after the last '@', or the authority's start.
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::host;
    } else {
      buffer_ += static_cast<char>(c);
    }
    return Step::next;
  }

  Result<Step> host(int c) {
    // A ':' between '[' and ']' belongs to an IPv6 address, not to the port.
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return failure(error_text::empty_host);
      TRY_ASSIGN(url_.host, parse_host(buffer_, special()));
      buffer_.clear();
      state_ = State::port;
    } else if (ends_authority(c)) {
      --pointer_;
      if (special() && buffer_.empty()) return failure(error_text::empty_host);
      TRY_ASSIGN(url_.host, parse_host(buffer_, special()));
      buffer_.clear();
      state_ = State::path_start;
    } else {
      if (c == '[') inside_brackets_ = true;
      if (c == ']') inside_brackets_ = false;
      buffer_ += static_cast<char>(c);
    }
    return Step::next;
  }

  Result<Step> port(int c) {
    if (is_ascii_digit(c)) {
      buffer_ += static_cast<char>(c);
      return Step::next;
    }
    // Any character other than a digit or an authority end, such as the 'a' in ":8a", makes the
    // port invalid.
    if (!ends_authority(c)) return failure(error_text::invalid_port_number);
    if (!buffer_.empty()) {
      std::uint32_t number = 0;
      for (char digit : buffer_) {
        number = number * 10 + static_cast<std::uint32_t>(digit - '0');
        // Checking after every digit keeps the 32-bit number from overflowing on long digit runs;
        // "65536" fails here.
        if (number > 65535) return failure(error_text::invalid_port_number);
      }
      const auto port_number = static_cast<std::uint16_t>(number);
      if (port_number == default_port(url_.scheme)) {
        url_.port.reset();
      } else {
        url_.port = port_number;
      }
      buffer_.clear();
    }
    state_ = State::path_start;
    --pointer_;
    return Step::next;
  }

  Result<Step> file(int c) {
    url_.scheme = "file";
    url_.host = std::string();
    if (c == '/' || c == '\\') {
      state_ = State::file_slash;
    } else if (base_ && base_->scheme == "file") {
      url_.host = base_->host;
      url_.path = base_->path;
      url_.query = base_->query;
      if (c == '?') {
        start_query();
      } else if (c == '#') {
        start_fragment();
      } else if (c != end_of_input) {
        url_.query.reset();
        // A drive letter starts the path afresh instead of joining the base's.
        if (!starts_with_windows_drive_letter(from_current())) {
          shorten_path(url_);
        } else {
          url_.path.clear();
        }
        state_ = State::path;
        --pointer_;
      }
    } else {
      state_ = State::path;
      --pointer_;
    }
    return Step::next;
  }

  Result<Step> file_slash(int c) {
    if (c == '/' || c == '\\') {
      state_ = State::file_host;
      return Step::next;
    }
    if (base_ && base_->scheme == "file") {
      url_.host = base_->host;
      // "/x" against "file:///C:/y" stays on drive C:.
      const std::string_view base_drive = first_path_segment(base_->path);
      if (!starts_with_windows_drive_letter(from_current()) && is_normalized_windows_drive_letter(base_drive)) {
        url_.path += '/';
        url_.path += base_drive;
      }
    }
    state_ = State::path;
    --pointer_;
    return Step::next;
  }

  Result<Step> file_host(int c) {
    if (!(c == end_of_input || c == '/' || c == '\\' || c == '?' || c == '#')) {
      buffer_ += static_cast<char>(c);
      return Step::next;
    }
    --pointer_;
    if (is_windows_drive_letter(buffer_)) {
      // "file://C:/x" has no host: the drive letter, still in the buffer,
      // becomes the first path segment.
      state_ = State::path;
    } else if (buffer_.empty()) {
      url_.host = std::string();
      state_ = State::path_start;
    } else {
      TRY_ASSIGN(std::string parsed, parse_host(buffer_, true));
      if (parsed == "localhost") parsed.clear();
      url_.host = std::move(parsed);
      buffer_.clear();
      state_ = State::path_start;
    }
    return Step::next;
  }

  Result<Step> path_start(int c) {
    if (special()) {
      state_ = State::path;
      // In special URLs the path always starts here. A leading slash or backslash is consumed as
      // the first separator; any other character is handed to path again.
      if (c != '/' && c != '\\') --pointer_;
    } else if (!is_setter_ && c == '?') {
      start_query();
    } else if (!is_setter_ && c == '#') {
      start_fragment();
    } else if (c != end_of_input) {
      state_ = State::path;
      if (c != '/') --pointer_;
    } else if (is_setter_ && !url_.host) {
      url_.path += '/';
    }
    return Step::next;
  }

  Result<Step> path(int c) {
    // In setter runs '?' and '#' are ordinary path characters, encoded with the path set.
    const bool ends_segment = c == end_of_input || is_slash(c) || (!is_setter_ && (c == '?' || c == '#'));
    if (!ends_segment) {
      append_percent_encoded(buffer_, static_cast<char>(c), EncodeSet::path);
      return Step::next;
    }
    // A ".." segment calls shorten_path and a "." adds nothing. When either ends the path rather
    // than a slash, a '/' is appended so the path ends in a slash.
    if (is_double_dot_segment(buffer_)) {
      shorten_path(url_);
      if (!is_slash(c)) url_.path += '/';
    } else if (is_single_dot_segment(buffer_)) {
      if (!is_slash(c)) url_.path += '/';
    } else {
      // The second character of a drive-letter first segment in a file path is set to ':'.
      if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
      url_.path += '/';
      url_.path += buffer_;
    }
    buffer_.clear();
    if (c == '?') start_query();
    if (c == '#') start_fragment();
    return Step::next;
  }

  Result<Step> opaque_path(int c) {
    if (c == '?') {
      start_query();
    } else if (c == '#') {
      start_fragment();
    } else if (c == ' ') {
      // A space right before the query or fragment is escaped so that it
      // survives being read back, where trailing spaces are trimmed.
      const std::string_view rest = remaining();
      url_.path += rest.starts_with('?') || rest.starts_with('#') ? "%20" : " ";
    } else if (c != end_of_input) {
      append_percent_encoded(url_.path, static_cast<char>(c), EncodeSet::c0_control);
    }
    return Step::next;
  }

  Result<Step> query(int c) {
    if (c == '#' && !is_setter_) {
      start_fragment();
    } else if (c != end_of_input) {
      // Special URLs use their own query encode set, chosen by the record's scheme at the time
      // each character is read.
      append_percent_encoded(*url_.query, static_cast<char>(c),
                             special() ? EncodeSet::special_query : EncodeSet::query);
    }
    return Step::next;
  }

  Result<Step> fragment(int c) {
    if (c != end_of_input) append_percent_encoded(*url_.fragment, static_cast<char>(c), EncodeSet::fragment);
    return Step::next;
  }

  std::string input_;
  const UrlRecord* base_;
  UrlRecord& url_;
  State state_;
  bool is_setter_;
  std::ptrdiff_t pointer_ = 0;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

Result<UrlRecord> parse_record(std::string_view input, const UrlRecord* base) {
  if (input.size() > std::uint64_t{0xFFFFFFFF}) return failure(error_text::url_too_long);
  UrlRecord url;
  StateMachine machine(without_tabs_and_newlines(trim_controls_and_spaces(input)), base, url, State::scheme_start,
                       false);
  TRY(machine.run());
  return url;
}

Status parse_into(UrlRecord& url, std::string_view input, StartAt start) {
  std::string cleaned = without_tabs_and_newlines(input);
  switch (start) {
    case StartAt::scheme:
      // The appended ':' lets the scheme state finish. That state stops at the first ':', so
      // "https:x" sets just "https".
      cleaned += ':';
      return StateMachine(std::move(cleaned), nullptr, url, State::scheme_start, true).run();
    case StartAt::path:
      // The path is cleared so that the run builds it from scratch, starting at path_start so that
      // a leading slash is consumed as a separator.
      url.path.clear();
      return StateMachine(std::move(cleaned), nullptr, url, State::path_start, true).run();
    case StartAt::query:
      // The query is reset to empty first. In setter mode '#' is encoded into it rather than
      // starting a fragment.
      url.query = std::string();
      return StateMachine(std::move(cleaned), nullptr, url, State::query, true).run();
  }
  return ok();
}

}  // namespace support::url::detail
