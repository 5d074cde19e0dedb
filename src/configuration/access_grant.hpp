#pragma once

// The access list handed to the framework, made from the grant the build
// step resolved out of the configuration file.

#include "configuration/settings.hpp"
#include "framework/access_list.hpp"

namespace configuration {

// One entry per granted command: local pages only, the grant's web view and
// window patterns, no scope. Nothing is denied outright, and the program's
// own commands are not subject to the list.
framework::AccessList access_list_from(const AccessGrant& grant);

}  // namespace configuration
