// The update line: silent at load, loud on request, and the install.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, withLauncher } from './launcher_page.js';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

describe('the check', () => {
  const outcomes = [
    { answer: { value: null }, silent: '', loud: 'You have the latest version.', offered: false },
    { answer: { error: 'Could not check for updates: network down' }, silent: '', loud: 'Could not check for updates: network down', offered: false },
    { answer: { value: ['0.2.0', 'Faster kerning.'] }, silent: 'Version 0.2.0 is available. Faster kerning.', loud: 'Version 0.2.0 is available. Faster kerning.', offered: true },
    { answer: { value: ['0.2.0', ''] }, silent: 'Version 0.2.0 is available.', loud: 'Version 0.2.0 is available.', offered: true },
  ];
  for (const { answer, silent, loud, offered } of outcomes) {
    test(`answered ${JSON.stringify(answer)}`, () => withLauncher(browser, { answers: { check_updates: answer } }, async (launcher) => {
      assert.equal((await launcher.calls('check_updates')).length, 1);
      assert.equal(await launcher.text('update-status'), silent);
      assert.equal(await launcher.property('install-update', 'hidden'), !offered);
      await launcher.click('check-updates');
      assert.equal((await launcher.calls('check_updates')).length, 2);
      assert.equal(await launcher.text('update-status'), loud);
      assert.equal(await launcher.property('install-update', 'hidden'), !offered);
      assert.equal(await launcher.usable('check-updates'), true);
      assert.equal(await launcher.text('status'), '');
    }));
  }

  test('a running check shows its progress, hides an earlier offer and refuses another', () =>
    withLauncher(browser, { answers: { check_updates: [{ value: ['0.2.0', ''] }, 'held'] } }, async (launcher) => {
      await launcher.click('check-updates');
      assert.equal(await launcher.text('update-status'), 'Checking for updates…');
      assert.equal(await launcher.property('install-update', 'hidden'), true);
      assert.equal(await launcher.usable('check-updates'), false);
      await launcher.page.click('#check-updates', { force: true });
      assert.equal((await launcher.calls('check_updates')).length, 2);
      // The forgotten offer cannot be installed meanwhile.
      await launcher.page.evaluate(() => document.getElementById('install-update').click());
      assert.deepEqual(await launcher.calls('install_update'), []);
      await launcher.settle('check_updates', { value: null });
      assert.equal(await launcher.text('update-status'), 'You have the latest version.');
    }));
});

describe('the install', () => {
  const OFFER = { check_updates: { value: ['0.2.0', ''] } };

  test('success: the buttons stay unusable and the page says it restarts', () =>
    withLauncher(browser, { answers: { ...OFFER, install_update: 'held' } }, async (launcher) => {
      await launcher.click('install-update');
      assert.deepEqual(await launcher.args('install_update'), [{ version: '0.2.0' }]);
      assert.equal(await launcher.text('update-status'), 'Downloading and installing the update…');
      for (const id of ['check-updates', 'install-update']) assert.equal(await launcher.usable(id), false, id);
      await launcher.page.click('#install-update', { force: true });
      assert.equal((await launcher.calls('install_update')).length, 1);
      await launcher.settle('install_update', { value: null });
      assert.equal(await launcher.text('update-status'), 'Restarting…');
      for (const id of ['check-updates', 'install-update']) assert.equal(await launcher.usable(id), false, id);
    }));

  test('failure: its text, both buttons usable again, and a retry sends the same version', () =>
    withLauncher(browser, { answers: { ...OFFER, install_update: [{ error: 'Close the project to install the update.' }, 'held'] } }, async (launcher) => {
      await launcher.click('install-update');
      assert.equal(await launcher.text('update-status'), 'Close the project to install the update.');
      assert.equal(await launcher.isRed('update-status'), false);
      for (const id of ['check-updates', 'install-update']) assert.equal(await launcher.usable(id), true, id);
      await launcher.click('install-update');
      assert.deepEqual(await launcher.args('install_update'), [{ version: '0.2.0' }, { version: '0.2.0' }]);
    }));
});

test('the heading shows the version, and the name only when it is "vanto Staging"', async () => {
  const cases = [
    [{ value: 'vanto Staging' }, { value: '0.1.38' }, 'vanto Staging', '0.1.38'],
    [{ value: 'vanto Staging ' }, { value: '0.1.39-beta.1' }, 'vanto.app', '0.1.39-beta.1'],
    [{ value: 'Other' }, { error: 'denied' }, 'vanto.app', ''],
    [{ error: 'denied' }, { value: '1.0.0' }, 'vanto.app', '1.0.0'],
  ];
  for (const [name, version, shownName, shownVersion] of cases) {
    await withLauncher(browser, { answers: { 'app.getName': name, 'app.getVersion': version } }, async (launcher) => {
      assert.equal(await launcher.text('app-name'), shownName);
      assert.equal(await launcher.text('version'), shownVersion);
      assert.equal(await launcher.text('status'), '');
    });
  }
});
