// Cloud projects: the list, its guards, where focus goes, and opening a row.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, withLauncher } from './launcher_page.js';
import { desktopMenuScript, projectClosedScript } from './shell_events.js';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

const PROJECTS = [
  { uid: 'own-1', name: 'Sans', access: 'owner' },
  { uid: 'edit_2', name: 'Serif', access: 'edit' },
  { uid: 'view3', name: 'Mono', access: 'view' },
  { uid: 'x', name: 'Odd', access: 'admin' },
  { uid: 'y', name: 'Proto', access: 'constructor' },
];

const focusedUid = (launcher) => launcher.page.evaluate(() => document.activeElement.dataset.uid ?? document.activeElement.id);

test('the list shows one row a project with its role, in order, and the first row takes the focus', () =>
  withLauncher(browser, { answers: { cloud_projects: { value: PROJECTS } } }, async (launcher) => {
    assert.equal(await launcher.page.getAttribute('#open-cloud', 'aria-expanded'), 'false');
    await launcher.click('open-cloud');
    assert.deepEqual(await launcher.args('cloud_projects'), [{}]);
    assert.deepEqual(await launcher.rows('#cloud-list'), [
      ['Sans', 'Owner'], ['Serif', 'Can edit'], ['Mono', 'View only'], ['Odd', ''], ['Proto', ''],
    ]);
    assert.deepEqual(await launcher.page.$$eval('#cloud-list button', (rows) => rows.map((row) => row.dataset.uid)),
      ['own-1', 'edit_2', 'view3', 'x', 'y']);
    assert.equal(await launcher.text('cloud-status'), '');
    assert.equal(await launcher.property('cloud-projects', 'hidden'), false);
    assert.equal(await launcher.page.getAttribute('#open-cloud', 'aria-expanded'), 'true');
    assert.equal(await focusedUid(launcher), 'own-1');
    assert.equal(await launcher.property('open-cloud', 'disabled'), false);
  }));

test('while the list loads: progress text, focus on the section, the button and its menu item refused', () =>
  withLauncher(browser, { answers: { cloud_projects: 'held' } }, async (launcher) => {
    await launcher.click('open-cloud');
    assert.equal(await launcher.text('cloud-status'), 'Loading projects. Confirm in your browser if prompted…');
    assert.equal(await focusedUid(launcher), 'cloud-projects');
    assert.equal(await launcher.property('open-cloud', 'disabled'), true);
    assert.ok(!(await launcher.args('update_menu')).at(-1).enabled.includes('Open Cloud Project…'));
    await launcher.evaluate(desktopMenuScript('Open Cloud Project…'));
    assert.equal((await launcher.calls('cloud_projects')).length, 1);

    await launcher.settle('cloud_projects', { value: [] });
    assert.equal(await launcher.text('cloud-status'), 'No cloud projects yet.');
    assert.deepEqual(await launcher.rows('#cloud-list'), []);
    assert.equal(await focusedUid(launcher), 'cloud-projects');
    assert.equal(await launcher.property('open-cloud', 'disabled'), false);
  }));

test('a second load empties the list first; a failure shows its text, not in red, and leaves it empty', () =>
  withLauncher(browser, {
    answers: { cloud_projects: [{ value: PROJECTS }, 'held'] },
  }, async (launcher) => {
    await launcher.click('open-cloud');
    await launcher.click('open-cloud');
    assert.deepEqual(await launcher.rows('#cloud-list'), []);
    await launcher.settle('cloud_projects', { error: 'Cloud sign-in failed: no browser' });
    assert.equal(await launcher.text('cloud-status'), 'Cloud sign-in failed: no browser');
    assert.equal(await launcher.isRed('cloud-status'), false);
    assert.deepEqual(await launcher.rows('#cloud-list'), []);
    assert.equal(await launcher.property('open-cloud', 'disabled'), false);
    assert.equal(await launcher.property('cloud-projects', 'hidden'), false);
    assert.equal(await launcher.text('status'), '');
  }));

test('a name holding markup is shown as text', () =>
  withLauncher(browser, {
    answers: {
      cloud_projects: { value: [{ uid: 'm', name: '<img src=x onerror="window.pwned=1"><b>Bold</b>', access: '<i>owner</i>' }] },
      open_cloud_project: 'held',
    },
  }, async (launcher) => {
    await launcher.click('open-cloud');
    assert.deepEqual(await launcher.rows('#cloud-list'), [['<img src=x onerror="window.pwned=1"><b>Bold</b>', '']]);
    assert.equal(await launcher.page.$$eval('#cloud-list img, #cloud-list b, #cloud-list i', (found) => found.length), 0);
    await launcher.page.click('#cloud-list button');
    assert.equal(await launcher.text('cloud-status'), 'Opening <img src=x onerror="window.pwned=1"><b>Bold</b>…');
  }));

test('one open at a time; the opened row gets the focus back when the project closes, once', () =>
  withLauncher(browser, {
    answers: { cloud_projects: { value: PROJECTS }, open_cloud_project: 'held' },
  }, async (launcher) => {
    await launcher.click('open-cloud');
    const row = (uid) => `#cloud-list button[data-uid="${uid}"]`;
    await launcher.page.click(row('edit_2'));
    assert.equal(await launcher.text('cloud-status'), 'Opening Serif…');
    await launcher.page.click(row('view3'));
    assert.deepEqual(await launcher.args('open_cloud_project'), [{ uid: 'edit_2' }]);
    await launcher.settle('open_cloud_project', { value: null });
    assert.equal(await launcher.text('cloud-status'), '');

    await launcher.page.focus('#check-updates');
    await launcher.evaluate(projectClosedScript(null));
    assert.equal(await focusedUid(launcher), 'edit_2');
    await launcher.page.focus('#check-updates');
    await launcher.evaluate(projectClosedScript(null));
    assert.equal(await focusedUid(launcher), 'check-updates');
    assert.equal(await launcher.storedRecent(), null);
  }));

test('a failed open shows its text, remembers no row and lets the next click through', () =>
  withLauncher(browser, {
    answers: { cloud_projects: { value: PROJECTS }, open_cloud_project: [{ error: 'Close the project first.' }, { value: null }] },
  }, async (launcher) => {
    await launcher.click('open-cloud');
    await launcher.page.click('#cloud-list button[data-uid="own-1"]');
    assert.equal(await launcher.text('cloud-status'), 'Close the project first.');
    assert.equal(await launcher.isRed('cloud-status'), false);
    await launcher.page.focus('#check-updates');
    await launcher.evaluate(projectClosedScript(null));
    assert.equal(await focusedUid(launcher), 'check-updates');

    await launcher.page.click('#cloud-list button[data-uid="y"]');
    assert.deepEqual(await launcher.args('open_cloud_project'), [{ uid: 'own-1' }, { uid: 'y' }]);
    assert.equal(await launcher.text('cloud-status'), '');
  }));
