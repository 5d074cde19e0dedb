// Every road by keyboard alone: Tab to the control, then Enter, Space, arrows
// or Escape; no click anywhere.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, withLauncher, roadCalls } from './launcher_page.js';
import { desktopMenuScript } from './shell_events.js';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

async function tabTo(page, selector) {
  for (let presses = 0; presses < 40; presses++) {
    if (await page.evaluate((s) => document.activeElement.matches(s), selector)) return;
    await page.keyboard.press('Tab');
  }
  throw new Error(`Tab never reached ${selector}`);
}

test('the controls in tab order; the hidden ones and the closed disclosure are skipped', () =>
  withLauncher(browser, { recent: '["/a.ufo"]' }, async (launcher) => {
    const order = [];
    for (let i = 0; i < 7; i++) {
      await launcher.page.keyboard.press('Tab');
      order.push(await launcher.page.evaluate(() => document.activeElement.id || document.activeElement.tagName + ':' + document.activeElement.textContent.trim().slice(0, 20)));
    }
    assert.deepEqual(order, ['open-project', 'open-cloud', 'BUTTON:a.ufo/a.ufo', 'charset', 'new-project', 'SUMMARY:Import font', 'check-updates']);
  }));

test('Open Project… and a recent project', () =>
  withLauncher(browser, { recent: '["/r/Recent.ufo"]', answers: { pick_project: { value: '/p/Picked.ufo' } } }, async (launcher) => {
    await tabTo(launcher.page, '#open-project');
    await launcher.page.keyboard.press('Enter');
    await tabTo(launcher.page, '#recent-list button:last-child');
    await launcher.page.keyboard.press('Space');
    assert.deepEqual(await launcher.args('open_project'), [{ project: '/p/Picked.ufo' }, { project: '/r/Recent.ufo' }]);
  }));

test('Create UFO with a character set chosen by arrow key', () =>
  withLauncher(browser, {
    answers: { project_charsets: { value: [['cyrillic', 'Cyrillic']] }, 'dialog.save': { value: '/n/New.ufo' }, project_destination: { value: 'new' } },
  }, async (launcher) => {
    await tabTo(launcher.page, '#charset');
    await launcher.page.keyboard.press('ArrowDown');
    await launcher.page.keyboard.press('ArrowDown');
    await tabTo(launcher.page, '#new-project');
    await launcher.page.keyboard.press('Enter');
    assert.deepEqual(await launcher.args('open_project'), [{ project: '/n/New.ufo', charset: 'cyrillic', destination: 'new' }]);
  }));

test('the import: the disclosure opened with Enter, then its button', () =>
  withLauncher(browser, {
    answers: { 'dialog.open': { value: '/f/A.otf' }, import_kind: { value: 'family' }, 'dialog.save': { value: '/out/A' } },
  }, async (launcher) => {
    await tabTo(launcher.page, 'summary');
    await launcher.page.keyboard.press('Enter');
    await tabTo(launcher.page, '#import-project');
    await launcher.page.keyboard.press('Enter');
    assert.deepEqual(await launcher.args('open_project'), [{ project: '/out/A/A.designspace', source: '/f/A.otf' }]);
  }));

test('the cloud list: focus goes to the first row, Enter opens it', () =>
  withLauncher(browser, {
    answers: { cloud_projects: { value: [{ uid: 'a', name: 'A', access: 'owner' }, { uid: 'b', name: 'B', access: 'view' }] } },
  }, async (launcher) => {
    await tabTo(launcher.page, '#open-cloud');
    await launcher.page.keyboard.press('Enter');
    await launcher.page.keyboard.press('Tab');
    await launcher.page.keyboard.press('Enter');
    assert.deepEqual(await launcher.args('open_cloud_project'), [{ uid: 'b' }]);
  }));

test('the updates: check, then install', () =>
  withLauncher(browser, { answers: { check_updates: [{ value: null }, { value: ['0.2.0', ''] }], install_update: 'held' } }, async (launcher) => {
    await tabTo(launcher.page, '#check-updates');
    await launcher.page.keyboard.press('Enter');
    await tabTo(launcher.page, '#install-update');
    await launcher.page.keyboard.press('Enter');
    assert.deepEqual(await launcher.args('install_update'), [{ version: '0.2.0' }]);
  }));

test('the "Open Recent" dialog: focus inside, Tab to a row, Escape closes it', () =>
  withLauncher(browser, { recent: '["/a/One.ufo", "/a/Two.ufo"]' }, async (launcher) => {
    await launcher.evaluate(desktopMenuScript('Open Recent…'));
    assert.equal(await launcher.page.evaluate(() => document.activeElement.closest('dialog') !== null), true);
    await tabTo(launcher.page, 'dialog button:nth-of-type(2)');
    await launcher.page.keyboard.press('Enter');
    assert.deepEqual(await roadCalls(launcher), [['open_project', { project: '/a/Two.ufo' }]]);

    await launcher.evaluate(desktopMenuScript('Open Recent…'));
    await launcher.page.keyboard.press('Escape');
    await launcher.dialogsGone();
  }));

// A busy update button keeps the focus: the user's place on the page survives
// the wait, Tab goes on from there, and pressing again starts nothing.
const focusedId = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
const updateLineSays = (text) => document.getElementById('update-status').textContent === text;

test('a running check keeps the focus on its button and refuses a second press', () =>
  withLauncher(browser, { answers: { check_updates: [{ value: null }, 'held'] } }, async (launcher) => {
    const { page } = launcher;
    await tabTo(page, '#check-updates');
    await page.keyboard.press('Enter');
    await launcher.until(updateLineSays, 'Checking for updates…');
    assert.equal(await focusedId(page), 'check-updates');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Space');
    assert.equal((await launcher.calls('check_updates')).length, 2);

    await launcher.settle('check_updates', { value: ['0.2.0', ''] });
    await launcher.until(() => !document.getElementById('install-update').hidden);
    assert.equal(await focusedId(page), 'check-updates');
    assert.equal(await launcher.usable('check-updates'), true);
    await page.keyboard.press('Tab');
    assert.equal(await focusedId(page), 'install-update');
  }));

describe('a running install keeps the focus on its button, whatever its outcome', () => {
  const outcomes = [
    { outcome: { error: 'Close the project to install the update.' }, says: 'Close the project to install the update.', usable: true },
    { outcome: { value: null }, says: 'Restarting…', usable: false },
  ];
  for (const { outcome, says, usable } of outcomes) {
    test(says, () =>
      withLauncher(browser, { answers: { check_updates: { value: ['0.2.0', ''] }, install_update: 'held' } }, async (launcher) => {
        const { page } = launcher;
        await tabTo(page, '#install-update');
        await page.keyboard.press('Enter');
        await launcher.until(updateLineSays, 'Downloading and installing the update…');
        assert.equal(await focusedId(page), 'install-update');
        await page.keyboard.press('Enter');
        // The check is busy as well: Shift+Tab reaches it, and pressing it starts nothing.
        await page.keyboard.press('Shift+Tab');
        assert.equal(await focusedId(page), 'check-updates');
        await page.keyboard.press('Enter');
        await page.keyboard.press('Tab');
        assert.equal(await focusedId(page), 'install-update');
        assert.equal((await launcher.calls('install_update')).length, 1);
        assert.equal((await launcher.calls('check_updates')).length, 1);

        await launcher.settle('install_update', outcome);
        await launcher.until(updateLineSays, says);
        assert.equal(await focusedId(page), 'install-update');
        for (const id of ['check-updates', 'install-update']) assert.equal(await launcher.usable(id), usable, id);
        await page.keyboard.press('Shift+Tab');
        assert.equal(await focusedId(page), 'check-updates');
      }));
  }
});
