// Recent projects: kept in local storage under "recentUfos", newest first,
// ten at most, shared by every launcher page of the program.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, withLauncher, openLauncher } from './launcher_page.js';
import { familyCreatedScript } from './shell_events.js';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

const lastReport = async (launcher) => (await launcher.args('update_menu')).at(-1).enabled;

test('an opened project goes to the front once; the eleventh pushes the oldest out', async () => {
  const ten = Array.from({ length: 10 }, (_, i) => `/fonts/F${i}.ufo`);
  const cases = [
    { opened: '/fonts/F1.ufo', stored: ['/fonts/F1.ufo', '/fonts/F0.ufo', ...ten.slice(2)] },
    { opened: '/fonts/New.ufo', stored: ['/fonts/New.ufo', ...ten.slice(0, 9)] },
  ];
  for (const { opened, stored } of cases) {
    await withLauncher(browser, { recent: JSON.stringify(ten), answers: { pick_project: { value: opened } } }, async (launcher) => {
      await launcher.click('open-project');
      assert.deepEqual(await launcher.storedRecent(), stored);
      assert.deepEqual((await launcher.rows('#recent-list')).map(([, path]) => path), stored);
    });
  }
});

test('rows show the last component of either separator and the whole path, in stored order', () =>
  withLauncher(browser, {
    recent: JSON.stringify(['C:\\Fonts\\Sans.ufo', '/home/me/Serif.designspace', 'C:\\Out\\Fam/Fam.designspace', 'bare']),
  }, async (launcher) => {
    assert.equal(await launcher.property('recent-projects', 'hidden'), false);
    assert.deepEqual(await launcher.rows('#recent-list'), [
      ['Sans.ufo', 'C:\\Fonts\\Sans.ufo'],
      ['Serif.designspace', '/home/me/Serif.designspace'],
      ['Fam.designspace', 'C:\\Out\\Fam/Fam.designspace'],
      ['bare', 'bare'],
    ]);
    assert.ok((await lastReport(launcher)).includes('Open Recent…'));
  }));

test('stored values that are not a list of paths give an empty list, and the next open starts it afresh', async () => {
  const stored = [
    ['not JSON', '{"recentUfos": [', []],
    ['an object', '{"0": "/a.ufo"}', []],
    ['a string', '"/a.ufo"', []],
    ['null', 'null', []],
    ['entries that are not strings', '["/a.ufo", 3, null, ["/b.ufo"], {"p": 1}, "/c.ufo"]', ['/a.ufo', '/c.ufo']],
  ];
  for (const [what, value, shown] of stored) {
    await withLauncher(browser, { recent: value, answers: { pick_project: { value: '/n.ufo' } } }, async (launcher) => {
      assert.deepEqual((await launcher.rows('#recent-list')).map(([, path]) => path), shown, what);
      assert.equal(await launcher.property('recent-projects', 'hidden'), shown.length === 0, what);
      assert.equal((await lastReport(launcher)).includes('Open Recent…'), shown.length > 0, what);
      await launcher.click('open-project');
      assert.deepEqual(await launcher.storedRecent(), ['/n.ufo', ...shown], what);
    });
  }
});

test('a project that fails to open is not added and one that is listed stays', () =>
  withLauncher(browser, {
    recent: JSON.stringify(['/a.ufo']),
    answers: { pick_project: [{ value: '/new.ufo' }, { value: '/a.ufo' }], open_project: { error: 'Missing' } },
  }, async (launcher) => {
    await launcher.click('open-project');
    await launcher.click('open-project');
    assert.deepEqual(await launcher.storedRecent(), ['/a.ufo']);
  }));

test('family-created remembers the Designspace path; a detail that is not a path is ignored', () =>
  withLauncher(browser, { recent: JSON.stringify(['/a.ufo']) }, async (launcher) => {
    await launcher.evaluate(familyCreatedScript('/out/Fam/Fam.designspace'));
    assert.deepEqual(await launcher.storedRecent(), ['/out/Fam/Fam.designspace', '/a.ufo']);
    assert.deepEqual((await launcher.rows('#recent-list'))[0], ['Fam.designspace', '/out/Fam/Fam.designspace']);
    await launcher.evaluate(familyCreatedScript(null));
    await launcher.evaluate(familyCreatedScript(['/x']));
    assert.deepEqual(await launcher.storedRecent(), ['/out/Fam/Fam.designspace', '/a.ufo']);
  }));

test('a failed write keeps the stored list and the page usable', () =>
  withLauncher(browser, { recent: JSON.stringify(['/a.ufo']), answers: { pick_project: { value: '/b.ufo' } } }, async (launcher) => {
    await launcher.page.evaluate(() => {
      Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
    });
    await launcher.click('open-project');
    assert.deepEqual(await launcher.storedRecent(), ['/a.ufo']);
    assert.equal(await launcher.text('status'), '');
    assert.equal(await launcher.isRed('status'), false);
  }));

test('another launcher page sees the change through the storage event; a reload keeps the list', () =>
  withLauncher(browser, { answers: { pick_project: { value: '/shared.ufo' } } }, async (first, context) => {
    const second = await openLauncher(context);
    assert.equal(await second.property('recent-projects', 'hidden'), true);
    await first.click('open-project');
    await second.page.waitForFunction(() => document.querySelectorAll('#recent-list button').length === 1);
    assert.deepEqual(await second.rows('#recent-list'), [['shared.ufo', '/shared.ufo']]);
    assert.equal(await second.property('recent-projects', 'hidden'), false);
    assert.ok((await lastReport(second)).includes('Open Recent…'));

    // Another key changing leaves the list as drawn.
    await second.page.evaluate(() => {
      document.getElementById('recent-list').replaceChildren();
      // Registered after the page's own listener, so it runs after it.
      window.anotherSeen = new Promise((resolve) => window.addEventListener('storage', (event) => {
        if (event.key === 'another') resolve();
      }));
    });
    await first.page.evaluate(() => localStorage.setItem('another', '1'));
    await second.page.evaluate(() => window.anotherSeen);
    assert.deepEqual(await second.rows('#recent-list'), []);

    await second.page.reload();
    assert.deepEqual(await second.rows('#recent-list'), [['shared.ufo', '/shared.ufo']]);
  }));
