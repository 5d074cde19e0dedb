#pragma once

// Running one function on a thread of its own with a stack of a given size,
// and waiting for its result.

#include <cstddef>
#include <functional>
#include <string>

#include "support/result.hpp"

namespace shell {

inline constexpr std::size_t configuration_stack_size = 8 * 1024 * 1024;

// Runs `work` on a new thread with that stack size and waits for it. Fails
// only when the thread cannot be created, with "unable to create thread with
// <n>MiB stack" and the system's text.
support::Status run_on_thread_with_stack(std::size_t stack_size, std::function<void()> work);

}  // namespace shell
