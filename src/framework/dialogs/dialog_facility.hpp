#pragma once

// The "dialog" family of built-in commands: open, save and message, shown
// through the platform's native dialogs. Each runs on the blocking pool and
// answers its invocation when the user has answered.

#include "framework/facility.hpp"

namespace framework::dialogs {

class DialogFacility final : public Facility {
 public:
  std::string name() const override { return "dialog"; }
  bool on_command(App& app, const std::string& command, Invocation& invocation) override;
};

}  // namespace framework::dialogs
