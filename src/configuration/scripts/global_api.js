// The global object pages use to reach the shell: window.__VANTO__.
// Everything goes through the transport the platform installs first,
// window.__vantoIpc.invoke(name, args), which answers with a promise.
(function installGlobalApi() {
  'use strict';
  if (window.__VANTO__) return;

  function invoke(cmd, args) {
    const ipc = window.__vantoIpc;
    if (!ipc || typeof ipc.invoke !== 'function') {
      return Promise.reject(new Error('The command channel of the desktop shell is missing.'));
    }
    return ipc.invoke(cmd, args === undefined ? {} : args);
  }

  function pluginCommand(family, cmd, args) {
    return invoke('plugin:' + family + '|' + cmd, args);
  }

  // Functions the shell can call back by id, from scripts it evaluates.
  const callbacks = new Map();
  let nextCallbackId = 1;
  function registerCallback(fn, once) {
    const id = nextCallbackId++;
    callbacks.set(id, { fn, once: Boolean(once) });
    return id;
  }
  function unregisterCallback(id) {
    callbacks.delete(id);
  }
  function runCallback(id, payload) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.fn(payload);
  }

  // Queries that take the label of the window or web view they ask about;
  // without one the shell answers for the caller's own.
  function labelQueries(family, names) {
    const module = {};
    for (const [name, cmd] of Object.entries(names)) {
      module[name] = (label) => pluginCommand(family, cmd, label === undefined ? {} : { label });
    }
    return module;
  }

  const event = {
    listen(name, handler, options) {
      const id = registerCallback(handler, false);
      const target = (options && options.target) || { kind: 'Any' };
      return pluginCommand('event', 'listen', { event: name, target, handler: id }).then(
        (eventId) => () => {
          unregisterCallback(id);
          return pluginCommand('event', 'unlisten', { event: name, eventId });
        },
        (error) => {
          unregisterCallback(id);
          throw error;
        });
    },
    emit(name, payload) {
      return pluginCommand('event', 'emit', { event: name, payload });
    },
    emitTo(target, name, payload) {
      return pluginCommand('event', 'emit_to', { target, event: name, payload });
    },
  };

  window.__VANTO__ = {
    core: { invoke, registerCallback, unregisterCallback, runCallback },
    app: {
      getName: () => pluginCommand('app', 'name'),
      getVersion: () => pluginCommand('app', 'version'),
      getIdentifier: () => pluginCommand('app', 'identifier'),
      getFrameworkVersion: () => pluginCommand('app', 'framework_version'),
    },
    event,
    window: Object.assign(labelQueries('window', {
      title: 'title',
      isMaximized: 'is_maximized',
      isMinimized: 'is_minimized',
      isFullscreen: 'is_fullscreen',
      isFocused: 'is_focused',
      isVisible: 'is_visible',
      innerSize: 'inner_size',
      outerSize: 'outer_size',
      innerPosition: 'inner_position',
      outerPosition: 'outer_position',
      scaleFactor: 'scale_factor',
      theme: 'theme',
      toggleMaximize: 'internal_toggle_maximize',
    }), {
      getAll: () => pluginCommand('window', 'get_all_windows'),
    }),
    webview: Object.assign(labelQueries('webview', {
      position: 'webview_position',
      size: 'webview_size',
      toggleDevtools: 'internal_toggle_devtools',
    }), {
      getAll: () => pluginCommand('webview', 'get_all_webviews'),
    }),
  };
})();
