/*
 * Rethrows the captured failure to recover its type, adding what() for a std::exception and fixed
 * text otherwise.
 */
#include "support/tasks/failure_text.hpp"

#include <stdexcept>

namespace support::tasks {

std::string failure_text(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return std::string("task failed: ") + error.what();
  } catch (...) {
    return "task failed";
  }
}

}  // namespace support::tasks
