// The menu bar and dialog operations of the headless platform.

#include "platform/headless/headless_platform.hpp"

namespace platform::headless {

using framework::Label;
using framework::Status;
namespace dialogs = framework::dialogs;
namespace menu = framework::menu;

Status HeadlessPlatform::show_menu_bar(const Label& window, const menu::BarModel* bar) {
  // The window label is what the injected failure is matched against.
  TRY(failures_.check("show_menu_bar", window));
  return with_table([&](WindowTable& table) -> Status {
    TRY_ASSIGN(auto* record, table.window(window));
    record->menu_bar = bar;
    // The bar's id is kept beside the pointer; a null bar clears both.
    record->menu_bar_id = bar == nullptr ? std::nullopt : std::optional<std::string>(bar->id());
    return support::ok();
  });
}

void HeadlessPlatform::menu_item_changed(const menu::BarModel& bar, const std::string& item_id) {
  // An item the bar lacks is recorded with a default ItemState; the state is read before the lock
  // is taken.
  MenuChange change{bar.id(), item_id, bar.state(item_id).value_or(menu::ItemState{})};
  std::lock_guard lock(mutex_);
  menu_changes_.push_back(std::move(change));
}

// A real dialog answers after show returns; so does this one, through the loop.
template <class T>
void HeadlessPlatform::deliver(std::function<void(T)> done, T answer) {
  // The answer reaches done on the loop thread only after show has returned, as with a real
  // dialog.
  loop_.post([done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
}

void HeadlessPlatform::show_message_dialog(const dialogs::MessageDialogOptions& options,
                                           std::function<void(dialogs::MessageAnswer)> done) {
  const Label parent = options.parent.value_or("");
  // An injected failure dismisses the message dialog without taking a scripted answer or logging
  // it.
  if (auto failed = failures_.check("show_message_dialog", parent); !failed) {
    deliver<dialogs::MessageAnswer>(std::move(done), std::nullopt);
    return;
  }
  deliver(std::move(done), dialogs_.answer(options));
}

void HeadlessPlatform::show_file_dialog(const dialogs::FileDialogOptions& options,
                                        std::function<void(dialogs::FileAnswer)> done) {
  const Label parent = options.parent.value_or("");
  if (auto failed = failures_.check("show_file_dialog", parent); !failed) {
    // A file dialog failure delivers the injected text as an error, not as a cancel.
    deliver<dialogs::FileAnswer>(std::move(done), support::fail(failed.error()));
    return;
  }
  deliver(std::move(done), dialogs_.answer(options));
}

}  // namespace platform::headless
