// The updater module: the update facility's check, download and install.
(function installUpdaterModule() {
  'use strict';
  const api = window.__VANTO__;
  if (!api) return;

  const updaterCommand = (cmd) => (options) => api.core.invoke('plugin:updater|' + cmd, options || {});

  api.updater = {
    check: updaterCommand('check'),
    download: updaterCommand('download'),
    install: updaterCommand('install'),
    downloadAndInstall: updaterCommand('download_and_install'),
  };
})();
