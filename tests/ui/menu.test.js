// The menu report, menu choices, the "Open Recent" dialog, the start object
// of a further launcher window and the page's return after a project.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { launchBrowser, withLauncher, roadCalls } from './launcher_page.js';
import { desktopMenuScript, familyCreatedScript, projectClosedScript, startScript } from './shell_events.js';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

const AT_START = ['New Window', 'Keyboard Shortcuts', 'Open Cloud Project…', 'Open Project…', 'New UFO…', 'Import Font…', 'Check for Updates…'];
const reports = async (launcher) => (await launcher.args('update_menu')).map((args) => {
  assert.deepEqual(args.checked, []);
  return args.enabled;
});
const toggleImport = (launcher) => launcher.page.click('summary');

describe('the menu report', () => {
  test('lists what the page can do, in menu order, and goes out only when that changes', () =>
    withLauncher(browser, { answers: { check_updates: { value: ['0.2.0', ''] } } }, async (launcher) => {
      const withInstall = [...AT_START, 'Install and Restart…'];
      assert.deepEqual((await reports(launcher)).at(-1), withInstall);
      const sent = (await reports(launcher)).length;
      await toggleImport(launcher);
      await launcher.page.evaluate(() => { document.getElementById('status').textContent = 'x'; });
      await toggleImport(launcher);
      assert.equal((await reports(launcher)).length, sent);

      await launcher.page.evaluate(() => { document.getElementById('new-project').disabled = true; });
      assert.deepEqual((await reports(launcher)).at(-1), withInstall.filter((label) => label !== 'New UFO…'));
      assert.equal((await reports(launcher)).length, sent + 1);
    }));

  test('the first report comes before the start answers; recent projects add "Open Recent…"', () =>
    withLauncher(browser, { recent: '["/a.ufo"]', answers: { check_updates: 'held' } }, async (launcher) => {
      const names = await launcher.names();
      assert.ok(names.indexOf('update_menu') < names.indexOf('check_updates'));
      assert.deepEqual((await reports(launcher))[0], [...AT_START, 'Open Recent…']);
    }));

  test('a failed report is sent again at the next change, though the list is the same', () =>
    withLauncher(browser, {}, async (launcher) => {
      await launcher.answer('update_menu', { error: 'Launcher window required' });
      await launcher.page.evaluate(() => { document.getElementById('new-project').disabled = true; });
      await launcher.answer('update_menu', { value: null });
      const before = (await reports(launcher)).length;
      await toggleImport(launcher);
      const after = await reports(launcher);
      assert.equal(after.length, before + 1);
      assert.deepEqual(after.at(-1), after.at(-2));
      await toggleImport(launcher);
      assert.equal((await reports(launcher)).length, before + 1);
      assert.equal(await launcher.text('status'), '');
    }));
});

describe('the menu report while an update step runs', () => {
  const lastReport = (launcher, labels) => launcher.until((expected) => {
    const reported = window.__shellStandIn.calls.filter((call) => call.name === 'update_menu').at(-1);
    return JSON.stringify(reported?.args.enabled) === JSON.stringify(expected);
  }, labels);
  const withInstall = [...AT_START, 'Install and Restart…'];
  const withoutUpdates = AT_START.filter((label) => label !== 'Check for Updates…');

  test('a running check, then a running install, take their items out until they end', () =>
    withLauncher(browser, { answers: { check_updates: [{ value: ['0.2.0', ''] }, 'held'], install_update: 'held' } }, async (launcher) => {
      await lastReport(launcher, withInstall);
      await launcher.evaluate(desktopMenuScript('Check for Updates…'));
      await lastReport(launcher, withoutUpdates);
      await launcher.settle('check_updates', { value: ['0.2.0', ''] });
      await lastReport(launcher, withInstall);
      await launcher.evaluate(desktopMenuScript('Install and Restart…'));
      await lastReport(launcher, withoutUpdates);
      await launcher.settle('install_update', { error: 'Close the project to install the update.' });
      await lastReport(launcher, withInstall);
    }));
});

describe('menu choices', () => {
  const choices = [
    ['New Window', ['new_project_window', {}]],
    ['Open Project…', ['pick_project', {}]],
    ['Open Cloud Project…', ['cloud_projects', {}]],
    ['New UFO…', ['dialog.save', { title: 'Create UFO', defaultPath: 'NewFamily.ufo' }]],
    ['Import Font…', ['dialog.open', { multiple: false, filters: [{ name: 'Font', extensions: ['otf', 'ttf', 'woff', 'woff2', 'glyphs', 'glyphspackage', 'zip'] }] }]],
    ['Check for Updates…', ['check_updates', {}]],
    ['Keyboard Shortcuts', null],
    ['Install and Restart…', null],
    ['Open Recent…', null],
    ['open project…', null],
    ['Open Project...', null],
    ['close-window', null],
  ];
  for (const [label, call] of choices) {
    test(`"${label}"`, () => withLauncher(browser, {}, async (launcher) => {
      const before = await launcher.calls();
      await launcher.evaluate(desktopMenuScript(label));
      const made = (await launcher.calls()).slice(before.length).filter((c) => c.name !== 'update_menu');
      assert.deepEqual(made.map((c) => [c.name, c.args]), call === null ? [] : [call]);
      assert.equal(await launcher.page.$$eval('dialog', (d) => d.length), 0);
    }));
  }

  test('"Install and Restart…" performs the install once an update is on offer', () =>
    withLauncher(browser, { answers: { check_updates: { value: ['0.2.0', ''] }, install_update: 'held' } }, async (launcher) => {
      await launcher.evaluate(desktopMenuScript('Install and Restart…'));
      assert.deepEqual(await launcher.args('install_update'), [{ version: '0.2.0' }]);
    }));
});

describe('the "Open Recent" dialog', () => {
  const RECENT = JSON.stringify(['/p/A.ufo', 'C:\\q\\B.designspace']);

  test('is modal, lists the recent projects and empties the report while open', () =>
    withLauncher(browser, { recent: RECENT, answers: { open_project: 'held' } }, async (launcher) => {
      const listBefore = (await reports(launcher)).at(-1);
      await launcher.evaluate(desktopMenuScript('Open Recent…'));
      assert.equal(await launcher.page.$eval('dialog', (d) => d.open && d.matches(':modal')), true);
      assert.equal(await launcher.page.$eval('dialog h2', (h) => h.textContent), 'Open Recent');
      assert.deepEqual(await launcher.rows('dialog'), [['A.ufo', '/p/A.ufo'], ['B.designspace', 'C:\\q\\B.designspace']]);
      assert.deepEqual((await reports(launcher)).at(-1), []);

      await launcher.evaluate(desktopMenuScript('Open Project…'));
      await launcher.evaluate(desktopMenuScript('Open Recent…'));
      assert.deepEqual(await launcher.calls('pick_project'), []);
      assert.equal(await launcher.page.$$eval('dialog', (d) => d.length), 1);

      await launcher.page.click('dialog button:has-text("B.designspace")');
      await launcher.dialogsGone();
      assert.deepEqual(await launcher.args('open_project'), [{ project: 'C:\\q\\B.designspace' }]);
      assert.deepEqual((await reports(launcher)).at(-1), listBefore);
    }));

  test('Cancel and Escape close it without a launch and remove it', async () => {
    for (const close of [(page) => page.click('dialog button:text-is("Cancel")'), (page) => page.keyboard.press('Escape')]) {
      await withLauncher(browser, { recent: RECENT }, async (launcher) => {
        await launcher.evaluate(desktopMenuScript('Open Recent…'));
        await close(launcher.page);
        await launcher.dialogsGone();
        assert.deepEqual(await launcher.calls('open_project'), []);
        assert.deepEqual((await reports(launcher)).at(-1), [...AT_START, 'Open Recent…']);
      });
    }
  });
});

describe('the start object', () => {
  const starts = [
    ['project and action: the project wins', { action: 'Open Project…', project: 'C:\\Fonts\\A.ufo' }, [['open_project', { project: 'C:\\Fonts\\A.ufo' }]]],
    ['an action alone is performed', { action: 'Open Project…', project: null }, [['pick_project', {}]]],
    ['an empty project gives way to the action', { action: 'New UFO…', project: '' }, [['dialog.save', { title: 'Create UFO', defaultPath: 'NewFamily.ufo' }]]],
    ['neither does nothing', { action: null, project: null }, []],
    ['an action the page cannot perform now is ignored', { action: 'Open Recent…', project: null }, []],
  ];
  for (const [what, start, calls] of starts) {
    test(what, () => withLauncher(browser, { start }, async (launcher) => {
      assert.deepEqual(await roadCalls(launcher), calls);
      assert.equal(await launcher.page.$$eval('dialog', (d) => d.length), 0);
    }));
  }

  test('"Open Recent…" at start opens the dialog when there are recent projects', () =>
    withLauncher(browser, { recent: '["/a.ufo"]', start: { action: 'Open Recent…', project: null } }, async (launcher) => {
      assert.equal(await launcher.page.$$eval('dialog[open]', (d) => d.length), 1);
    }));

  test('the configured window has none: charsets and the silent check only', () =>
    withLauncher(browser, {}, async (launcher) => {
      assert.equal(await launcher.page.evaluate(() => 'vantoStart' in window || '__vantoStart' in window), false);
      assert.deepEqual(await launcher.names(), ['app.getName', 'app.getVersion', 'update_menu', 'project_charsets', 'check_updates', 'update_menu', 'update_menu']);
    }));
});

describe('project-closed', () => {
  test('buttons enabled, recent list drawn, menu reported, then the action performed', () =>
    withLauncher(browser, {
      answers: { update_menu: [{ error: 'not yet' }], pick_project: 'held', check_updates: 'held' },
    }, async (launcher) => {
      await launcher.page.evaluate(() => {
        for (const id of ['open-cloud', 'open-project', 'new-project', 'import-project']) document.getElementById(id).disabled = true;
        // Written by another page while this one was hidden; no storage event reached it.
        localStorage.setItem('recentUfos', '["/elsewhere.ufo"]');
      });
      await launcher.answer('update_menu', { value: null });
      const before = (await launcher.calls()).length;
      await launcher.evaluate(projectClosedScript('Open Project…'));
      const after = (await launcher.calls()).slice(before);
      assert.deepEqual(after.map((c) => c.name), ['update_menu', 'pick_project']);
      assert.deepEqual(after[0].args.enabled, ['New Window', 'Keyboard Shortcuts', 'Open Cloud Project…', 'Open Project…', 'New UFO…', 'Import Font…', 'Open Recent…']);
      for (const id of ['open-cloud', 'open-project', 'new-project', 'import-project']) {
        assert.equal(await launcher.property(id, 'disabled'), false, id);
      }
      assert.deepEqual(await launcher.rows('#recent-list'), [['elsewhere.ufo', '/elsewhere.ufo']]);
    }));

  test('with no action the page only comes back', () =>
    withLauncher(browser, {}, async (launcher) => {
      const before = await roadCalls(launcher);
      await launcher.evaluate(projectClosedScript(null));
      assert.deepEqual(await roadCalls(launcher), before);
    }));
});

test('the event scripts are the ones the shell evaluates', async () => {
  const source = (file) => readFile(new URL('../../src/' + file, import.meta.url), 'utf8');
  const prefix = (script) => script.slice(0, script.indexOf('{detail:') + '{detail:'.length);
  assert.ok((await source('project_menu/menu_events.cpp')).includes(`"${prefix(desktopMenuScript('x'))}"`));
  assert.ok((await source('project_sessions/close_project.cpp')).includes(`"${prefix(projectClosedScript(null))}"`));
  assert.ok((await source('project_sessions/family/remember_family.cpp')).includes(`"${prefix(familyCreatedScript('x'))}"`));
  assert.ok((await source('project_windows/start_script.cpp')).includes(`"${startScript(null, null).slice(0, 'window.__vantoStart = '.length)}"`));
});
