#pragma once

// Failures a test makes the headless platform report on demand. An
// operation is named as the Platform method ("hide_webview"); a failure
// applies to one label or to any, once or until it is cleared.
// Thread-safe.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/labels.hpp"
#include "framework/result.hpp"

namespace platform::headless {

enum class FailureMode { once, until_cleared };

struct InjectedFailure {
  std::string operation;
  std::optional<framework::Label> label;  // none: any label
  std::string text;
  FailureMode mode = FailureMode::once;
};

class FailureInjector {
 public:
  void add(InjectedFailure failure);
  void clear(const std::string& operation);
  void clear_all();

  // The first matching failure's text (consuming a one-time failure), or ok.
  framework::Status check(const std::string& operation, const framework::Label& label);
  // The same for operations that name two labels (a window and its new child).
  framework::Status check(const std::string& operation, const framework::Label& first, const framework::Label& second);

 private:
  mutable std::mutex mutex_;
  std::vector<InjectedFailure> failures_;
};

}  // namespace platform::headless
