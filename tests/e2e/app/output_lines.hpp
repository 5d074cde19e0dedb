#pragma once

// The e2e program's standard output: one JSON document (or "READY", "SET UP") a line,
// written whole, from any thread.

#include <string>

#include "support/json.hpp"

namespace e2e_app {

void print_line(const std::string& line);
void print_json(const support::Json& value);

}  // namespace e2e_app
