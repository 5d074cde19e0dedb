#pragma once

#include "support/result.hpp"

namespace framework::updater {

// Initialises libsodium before its first use here; safe from any thread and
// cheap after the first call.
support::Status ensure_sodium_initialized();

}  // namespace framework::updater
