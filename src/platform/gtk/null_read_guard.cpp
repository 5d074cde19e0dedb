#include "platform/gtk/null_read_guard.hpp"

#include <csetjmp>
#include <csignal>
#include <cstdint>

namespace platform::gtk {

namespace {

constexpr std::uintptr_t null_page_size = 4096;

// Signal handlers can only reach state through globals. These are touched by
// the guarded thread and by its own fault handler, nothing else.
thread_local sigjmp_buf* active_jump = nullptr;
struct sigaction previous_action {};

void on_fault(int, siginfo_t* info, void*) {
  sigjmp_buf* jump = active_jump;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  if (jump != nullptr && address < null_page_size) {
    active_jump = nullptr;
    siglongjmp(*jump, 1);
  }
  // Not ours: the faulting instruction runs again under the previous handler.
  sigaction(SIGSEGV, &previous_action, nullptr);
}

}  // namespace

bool call_guarding_null_reads(void (*work)(void*), void* data) {
  struct sigaction guard {};
  guard.sa_sigaction = on_fault;
  guard.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&guard.sa_mask);
  sigaction(SIGSEGV, &guard, &previous_action);

  sigjmp_buf jump;
  volatile bool returned = false;
  if (sigsetjmp(jump, 1) == 0) {
    active_jump = &jump;
    work(data);
    returned = true;
  }
  active_jump = nullptr;
  sigaction(SIGSEGV, &previous_action, nullptr);
  return returned;
}

}  // namespace platform::gtk
