#pragma once

#include <exception>
#include <string>

namespace support::tasks {

// The text a failed task is reported with: "task failed: " and what it threw.
std::string failure_text(std::exception_ptr failure);

}  // namespace support::tasks
