#pragma once

// Holding the e2e program's start-up right after its process set-up, for the
// tests of what a signal does before the loop runs: with
// VANTO_E2E_HOLD_AFTER_SET_UP in its environment, the program prints
// "SET UP" and waits until a line arrives on standard input (or it ends),
// and only then goes on to build the application. A test signals the program
// in between, a moment certain to come before the loop.

namespace e2e_app {

inline constexpr const char* hold_after_set_up_variable = "VANTO_E2E_HOLD_AFTER_SET_UP";

// Does nothing unless the variable is set.
void hold_start_when_asked();

}  // namespace e2e_app
