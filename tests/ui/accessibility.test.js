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
