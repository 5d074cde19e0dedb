#pragma once

// The URL parser: one pass over the input, as a state machine whose states
// follow the parts of a URL (scheme, authority, host, port, path, query,
// fragment). The same machine serves the setters, which start it in the
// state of the part they replace and stop at that part's end.

#include <optional>
#include <string_view>

#include "support/result.hpp"
#include "support/url/record.hpp"

namespace support::url::detail {

// Where a setter starts the machine.
enum class StartAt {
  scheme,  // "wss:" replaces the scheme; the rest of the URL stays
  path,    // replaces the (emptied) path; '?' and '#' are path characters
  query,   // appends to the query; '#' is a query character
};

// Parses `input` as a whole URL, relative to `base` when given. Leading and
// trailing C0 controls and spaces are dropped, and tabs and newlines
// anywhere. Input is UTF-8; bytes outside ASCII are percent-encoded as they
// are where a part keeps them.
Result<UrlRecord> parse_record(std::string_view input, const UrlRecord* base);

// Replaces one part of `url` with `input` (the query: with `input` as the
// whole query). Only tabs and newlines are dropped. Only the scheme can
// fail, and then `url` is unchanged.
Status parse_into(UrlRecord& url, std::string_view input, StartAt start);

}  // namespace support::url::detail
