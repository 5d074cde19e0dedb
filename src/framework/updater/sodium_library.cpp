#include "framework/updater/sodium_library.hpp"

#include <sodium.h>

namespace framework::updater {

support::Status ensure_sodium_initialized() {
  // sodium_init is itself thread-safe and idempotent (1 when already done).
  if (sodium_init() < 0) return support::fail("The cryptography library (libsodium) could not be initialised.");
  return support::ok();
}

}  // namespace framework::updater
