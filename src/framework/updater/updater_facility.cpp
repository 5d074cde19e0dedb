/*
 * Keeps the updater options and fills in a DetachedInstallerStarter when none is given.
 */
#include "framework/updater/updater_facility.hpp"

namespace framework::updater {

UpdaterFacility::UpdaterFacility(UpdaterOptions options) : options_(std::move(options)) {
  if (!options_.starter) options_.starter = std::make_shared<DetachedInstallerStarter>();
}

}  // namespace framework::updater
