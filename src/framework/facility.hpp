#pragma once

// A facility plugs into the application: it sees each run event before the
// application's handler, may adjust windows as they are created, and serves
// its own family of built-in commands ("plugin:<name>|<command>").

#include <string>

#include "framework/invocation.hpp"
#include "framework/platform.hpp"
#include "framework/result.hpp"
#include "framework/run_event.hpp"

namespace framework {

class App;

class Facility {
 public:
  virtual ~Facility() = default;

  // The family name of its commands ("dialog").
  virtual std::string name() const = 0;
  // Once, when the application is built, before any window exists.
  virtual Status setup(App&) { return support::ok(); }
  virtual void on_event(App&, RunEvent&) {}
  // Before a window is created from `options`.
  virtual void on_window_creating(App&, WindowOptions&) {}
  // A granted "plugin:<name>|<command>" request; false when the command is unknown.
  virtual bool on_command(App&, const std::string& /*command*/, Invocation&) { return false; }
};

}  // namespace framework
