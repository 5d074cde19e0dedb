// On a window shorter than the page (many recent projects), an outcome written
// into a status line is brought into view: the lines sit below the fold, and
// the user would otherwise see no reaction at all.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, withLauncher } from './launcher_page.js';
import { desktopMenuScript } from './shell_events.js';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

const SHORT_WINDOW = {
  viewport: { width: 640, height: 420 },
  recent: JSON.stringify(['A', 'B', 'C', 'D', 'E', 'F'].map((name) => `/fonts/${name}.ufo`)),
};

// Where a line is against the visible area: 'above', 'below', 'cut' or 'in
// view'. The page scrolls by whole pixels and lays out in fractions of one, so
// a line in view may overhang the edge by less than a pixel.
const placeOf = (launcher, id) => launcher.page.evaluate((i) => {
  const box = document.getElementById(i).getBoundingClientRect();
  if (box.bottom <= 0) return 'above';
  if (box.top >= window.innerHeight) return 'below';
  return box.top > -1 && box.bottom < window.innerHeight + 1 ? 'in view' : 'cut';
}, id);

const lineSays = ([id, text]) => document.getElementById(id).textContent === text;

// Each road starts from the menu, so nothing the user clicks scrolls the page first.
const outcomes = [
  { what: "an open's error", answers: { pick_project: { error: 'Choose a folder holding a Designspace file.' } }, menu: 'Open Project…', line: 'status', says: 'Choose a folder holding a Designspace file.' },
  { what: "the runtime's refusal of an open", answers: { pick_project: { value: '/p/Picked.ufo' }, open_project: { error: 'Local process executable missing: /x' } }, menu: 'Open Project…', line: 'status', says: 'Local process executable missing: /x' },
  { what: 'an open in progress', answers: { pick_project: { value: '/p/Picked.ufo' }, open_project: 'held' }, menu: 'Open Project…', line: 'status', says: 'Opening the local editor…' },
  { what: "New Window's error", answers: { new_project_window: { error: 'A project window is required.' } }, menu: 'New Window', line: 'status', says: 'A project window is required.' },
  { what: 'a check in progress', answers: { check_updates: [{ value: null }, 'held'] }, menu: 'Check for Updates…', line: 'update-status', says: 'Checking for updates…' },
  { what: "a check's answer", answers: { check_updates: { value: null } }, menu: 'Check for Updates…', line: 'update-status', says: 'You have the latest version.' },
  { what: "a check's error", answers: { check_updates: [{ value: null }, { error: 'Could not check for updates: offline' }] }, menu: 'Check for Updates…', line: 'update-status', says: 'Could not check for updates: offline' },
  { what: "an install's error", answers: { check_updates: { value: ['0.2.0', ''] }, install_update: { error: 'Close the project to install the update.' } }, menu: 'Install and Restart…', line: 'update-status', says: 'Close the project to install the update.' },
  { what: 'an install that restarts', answers: { check_updates: { value: ['0.2.0', ''] }, install_update: { value: null } }, menu: 'Install and Restart…', line: 'update-status', says: 'Restarting…' },
];

for (const { what, answers, menu, line, says } of outcomes) {
  test(what, () => withLauncher(browser, { ...SHORT_WINDOW, answers }, async (launcher) => {
    await launcher.until(() => window.__shellStandIn.calls.some((call) => call.name === 'check_updates'));
    assert.equal(await placeOf(launcher, line), 'below');
    await launcher.evaluate(desktopMenuScript(menu));
    await launcher.until(lineSays, [line, says]);
    assert.equal(await placeOf(launcher, line), 'in view');
  }));
}

test('the silent check at load leaves the page where it is, though it has an offer', () =>
  withLauncher(browser, { ...SHORT_WINDOW, answers: { check_updates: { value: ['0.2.0', 'Faster kerning.'] } } }, async (launcher) => {
    await launcher.until(lineSays, ['update-status', 'Version 0.2.0 is available. Faster kerning.']);
    assert.equal(await launcher.page.evaluate(() => window.scrollY), 0);
    assert.equal(await placeOf(launcher, 'update-status'), 'below');
  }));
