#pragma once

#include "support/result.hpp"

namespace framework {
using support::Result;
using support::Status;
}  // namespace framework

namespace framework::menu {
using support::Result;
using support::Status;
}  // namespace framework::menu

namespace framework::dialogs {
using support::Result;
using support::Status;
}  // namespace framework::dialogs
