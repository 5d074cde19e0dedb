#pragma once

// The application context, built once at start-up from the settings compiled
// into the program. Nothing is read from disk, the environment or elsewhere.

#include "configuration/embedded_assets.hpp"
#include "configuration/settings.hpp"
#include "framework/context.hpp"
#include "framework/result.hpp"

namespace configuration {

// The context from the compiled settings; the caller hands over the embedded
// page files (EmbeddedAssets::compiled()). Fails only when the version does
// not parse as a semantic version.
framework::Result<framework::Context> generated_context(EmbeddedAssets assets);

// The same from any settings.
framework::Result<framework::Context> context_from(const Settings& settings, EmbeddedAssets assets);

}  // namespace configuration
