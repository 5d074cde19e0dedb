// The dialog module: native open, save and message dialogs.
(function installDialogModule() {
  'use strict';
  const api = window.__VANTO__;
  if (!api) return;

  // Only the options the dialog commands read, and only those given.
  function fileDialogArgs(options) {
    const args = {};
    for (const key of ['title', 'filters', 'defaultPath', 'directory', 'multiple']) {
      if (options && options[key] !== undefined) args[key] = options[key];
    }
    return args;
  }

  api.dialog = {
    // Resolves to the chosen path (a list of paths with `multiple`), or null when cancelled.
    open: (options) => api.core.invoke('plugin:dialog|open', fileDialogArgs(options)),
    save: (options) => api.core.invoke('plugin:dialog|save', fileDialogArgs(options)),
    // `options` is the title, or {title, kind: 'info' | 'warning' | 'error', buttons: [labels]}.
    // Resolves to the label of the button pressed, or null when dismissed.
    message(text, options) {
      const given = typeof options === 'string' ? { title: options } : (options || {});
      const args = { message: String(text) };
      for (const key of ['title', 'kind', 'buttons']) {
        if (given[key] !== undefined) args[key] = given[key];
      }
      return api.core.invoke('plugin:dialog|message', args);
    },
  };
})();
