#include "platform/gtk/main_thread.hpp"

#include <glib.h>

namespace platform::gtk {

namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_work(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void run_on_main(std::function<void()> work) {
  // Only the thread inside the loop owns the default context. Any other
  // thread queues, also while no loop runs, so WebKit is never touched from a
  // worker that happens to find the context free.
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_once, new std::function<void()>(std::move(work)), free_work);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace platform::gtk
