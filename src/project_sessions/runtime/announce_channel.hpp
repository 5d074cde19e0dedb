#pragma once

// The one message the output reader of a starting runtime hands to the
// launch: the runtime's first output line, or the error that took its place.
//
// The reader may outlive the launch (the launch gives up after its wait), so
// either end may go first: a message sent after the receiver has gone is
// dropped, and a sender that goes without sending wakes the receiver at once
// rather than leaving it to its deadline. Both ends may be used from
// different threads.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "support/result.hpp"

namespace project_sessions {

// The first line (line ending removed), or an error text.
using AnnounceMessage = support::Result<std::string>;

namespace detail {
struct AnnounceState;
}

class AnnounceSender {
 public:
  explicit AnnounceSender(std::shared_ptr<detail::AnnounceState> state) : state_(std::move(state)) {}
  AnnounceSender(AnnounceSender&&) noexcept = default;
  AnnounceSender& operator=(AnnounceSender&&) noexcept;
  AnnounceSender(const AnnounceSender&) = delete;
  AnnounceSender& operator=(const AnnounceSender&) = delete;
  // Closes the channel: a receiver still waiting stops waiting.
  ~AnnounceSender();

  // The first message counts; later ones, and any sent after the receiver
  // has gone, are dropped.
  void send(AnnounceMessage message);

 private:
  void close() noexcept;
  std::shared_ptr<detail::AnnounceState> state_;
};

class AnnounceReceiver {
 public:
  explicit AnnounceReceiver(std::shared_ptr<detail::AnnounceState> state) : state_(std::move(state)) {}

  // BLOCKING for at most `limit`: the message, or none when the limit passed
  // first or the sender went without sending.
  std::optional<AnnounceMessage> wait_for(std::chrono::steady_clock::duration limit);

 private:
  std::shared_ptr<detail::AnnounceState> state_;
};

std::pair<AnnounceSender, AnnounceReceiver> announce_channel();

}  // namespace project_sessions
