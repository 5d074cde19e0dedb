#pragma once

// A last line of defence around one WebKit call that dereferences a null
// pointer for some inputs a page controls (see request_body.hpp). While the
// guarded call runs, a SIGSEGV on this thread at an address in the first page
// of memory jumps back out of the call instead of ending the process; any
// other fault goes to the handler that was installed before, as if no guard
// were there.
//
// The jump skips the destructors of the frames it leaves, so whatever those
// frames held is leaked. That is only acceptable for a call known to fault
// before it takes locks or changes shared state, which is why this guard
// exists for one call only. UI thread only; not re-entrant. The signal
// disposition is process-wide, so it is swapped in for the call and put back
// afterwards.

namespace platform::gtk {

// Runs work(data); true when it returned, false when it faulted on the null page.
bool call_guarding_null_reads(void (*work)(void*), void* data);

template <class F>
bool call_guarding_null_reads(F& work) {
  return call_guarding_null_reads([](void* data) { (*static_cast<F*>(data))(); }, &work);
}

}  // namespace platform::gtk
