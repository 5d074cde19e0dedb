// The window-state module: the remembered size, position and maximized state of windows.
(function installWindowStateModule() {
  'use strict';
  const api = window.__VANTO__;
  if (!api) return;

  const command = (cmd, args) => api.core.invoke('plugin:window-state|' + cmd, args);

  api.windowState = {
    filename: () => command('filename', {}),
    restoreState: (label, flags) => command('restore_state', { label, flags }),
    saveWindowState: (flags) => command('save_window_state', { flags }),
  };
})();
