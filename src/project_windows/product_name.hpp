#pragma once

// The product's name as window titles show it: the configured one, or
// "vanto.app" when the configuration names none.

#include <string>

#include "framework/app.hpp"

namespace project_windows {

inline constexpr const char* default_product_name = "vanto.app";

std::string product_name(const framework::App& app);

}  // namespace project_windows
