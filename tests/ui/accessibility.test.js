// axe-core finds no WCAG 2.1 A or AA violation in the page's four states.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { launchBrowser, withLauncher } from './launcher_page.js';
import { desktopMenuScript } from './shell_events.js';

let browser;
let axeSource;
before(async () => {
  browser = await launchBrowser();
  axeSource = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
});
after(() => browser.close());

async function violations(launcher) {
  await launcher.page.evaluate(axeSource);
  const result = await launcher.page.evaluate(() => window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
  }));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

const states = [
  ['at start', {}, async () => {}],
  ['with cloud rows', {
    answers: { cloud_projects: { value: [{ uid: 'a', name: 'Sans', access: 'owner' }, { uid: 'b', name: 'Mono', access: 'other' }] } },
  }, (launcher) => launcher.click('open-cloud')],
  ['with recent rows and an error', {
    recent: '["/a/Sans.ufo", "C:\\\\b\\\\Serif.designspace"]',
    answers: { pick_project: { error: 'Choose a folder holding a Designspace file.' } },
  }, (launcher) => launcher.click('open-project')],
  ['with the dialog open', { recent: '["/a/Sans.ufo"]' }, (launcher) => launcher.evaluate(desktopMenuScript('Open Recent…'))],
];

for (const [state, options, reach] of states) {
  test(state, () => withLauncher(browser, options, async (launcher) => {
    await reach(launcher);
    assert.deepEqual(await violations(launcher), []);
  }));
}

// What a screen reader is told, read from the browser's accessibility tree.
const property = (node, name) => node.properties?.find((p) => p.name === name)?.value;

test('the three status lines are polite live regions', () =>
  withLauncher(browser, { answers: { cloud_projects: 'held' } }, async (launcher) => {
    await launcher.click('open-cloud');
    for (const id of ['cloud-status', 'status', 'update-status']) {
      const node = await launcher.accessibilityNode('#' + id);
      assert.equal(node.role?.value, 'status', id);
      assert.equal(property(node, 'live')?.value, 'polite', id);
      // The real program runs in another engine: the line names its politeness
      // itself instead of leaving it to that engine's default for the role.
      assert.equal(await launcher.page.getAttribute('#' + id, 'aria-live'), 'polite', id);
    }
  }));

test('the cloud button names the section it opens and says whether it is open', () =>
  withLauncher(browser, { answers: { cloud_projects: 'held' } }, async (launcher) => {
    assert.equal(property(await launcher.accessibilityNode('#open-cloud'), 'expanded')?.value, false);
    await launcher.click('open-cloud');
    const node = await launcher.accessibilityNode('#open-cloud');
    assert.equal(property(node, 'expanded')?.value, true);
    assert.deepEqual(property(node, 'controls')?.relatedNodes?.map((related) => related.idref), ['cloud-projects']);
  }));
