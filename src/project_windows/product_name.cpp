/*
 * Returns the configured product name, or default_product_name when none is set.
 */
#include "project_windows/product_name.hpp"

namespace project_windows {

std::string product_name(const framework::App& app) { return app.config().product_name.value_or(default_product_name); }

}  // namespace project_windows
