#pragma once

// The signed-in cloud session: one per process, behind an asynchronous
// mutex, created and refreshed by the cloud commands.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "support/tasks/async_mutex.hpp"
#include "support/url/url.hpp"

namespace cloud {

struct Session {
  support::url::Url site_url;
  std::filesystem::path runtime_path;
  std::string token;  // 64 hexadecimal characters
  std::chrono::steady_clock::time_point expires_at;
};

using SessionSlot = support::tasks::AsyncMutex<std::optional<Session>>;

}  // namespace cloud
