// Runs the global scripts in a bare context whose transport records every
// invocation, then prints one JSON report on standard output.
//
//   node global_scripts_harness.js <calls | modules> <script.js>...
'use strict';

const fs = require('fs');
const vm = require('vm');

const [mode, ...scripts] = process.argv.slice(2);
const invocations = [];
const sandbox = {};
sandbox.window = sandbox;
sandbox.__vantoIpc = {
  invoke(name, args) {
    invocations.push({ name, args });
    return Promise.resolve('answer of ' + name);
  },
};
vm.createContext(sandbox);
for (const script of scripts) vm.runInContext(fs.readFileSync(script, 'utf8'), sandbox, { filename: script });

async function makeCalls(api) {
  const answers = [];
  answers.push(await api.core.invoke('open_project', { project: '/fonts/A.ufo' }));
  answers.push(await api.core.invoke('check_updates'));
  answers.push(await api.app.getName());
  await api.app.getVersion();
  await api.app.getIdentifier();
  await api.app.getFrameworkVersion();
  await api.event.emit('saved', { ok: true });
  const unlisten = await api.event.listen('saved', () => {});
  await unlisten();
  await api.window.isMaximized('launcher');
  await api.window.title();
  await api.window.getAll();
  await api.webview.getAll();
  await api.dialog.open({
    title: 'Open a font',
    filters: [{ name: 'UFO', extensions: ['ufo'] }],
    directory: true,
    multiple: false,
    ignored: 1,
  });
  await api.dialog.save({ title: 'Export', defaultPath: '/fonts/A.otf' });
  answers.push(await api.dialog.message('Replace the file?', { title: 'Export', kind: 'warning', buttons: ['Replace', 'Cancel'] }));
  await api.dialog.message('Saved.', 'Export');
  await api.updater.check();
  await api.updater.downloadAndInstall();
  await api.windowState.filename();
  await api.windowState.restoreState('launcher', 31);
  await api.windowState.saveWindowState(31);
  return answers;
}

async function main() {
  const api = sandbox.window.__VANTO__;
  if (mode === 'modules') {
    return { global: api !== undefined, modules: api ? Object.keys(api) : [] };
  }
  const answers = await makeCalls(api);
  return { answers, invocations };
}

main().then(
  (report) => process.stdout.write(JSON.stringify(report)),
  (error) => {
    process.stderr.write(String(error && error.stack ? error.stack : error));
    process.exit(1);
  });
