#include "platform/gtk/waker.hpp"

#include <glib.h>

namespace platform::gtk {

Waker::Waker() : state_(std::make_shared<State>()) {}

void Waker::wake() {
  if (state_->pending.exchange(true)) return;
  g_idle_add_full(G_PRIORITY_DEFAULT, &Waker::run, new std::shared_ptr<State>(state_),
                  [](gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); });
}

void Waker::set_handler(std::function<void()> handler) { state_->handler = std::move(handler); }

gboolean Waker::run(gpointer data) {
  State& state = **static_cast<std::shared_ptr<State>*>(data);
  // Cleared first: a wake that arrives while the handler runs queues another round.
  state.pending = false;
  if (state.handler) state.handler();
  return G_SOURCE_REMOVE;
}

}  // namespace platform::gtk
