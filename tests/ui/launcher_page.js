// Opens the launcher page from ui/ in Debian's Chromium, at an origin of its
// own that only page.route answers: every other request is refused and kept,
// so a test can show that the page asked for nothing else.
import { readFile, readdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { installShellStandIn } from './shell_stand_in.js';
import { startScript } from './shell_events.js';

export const ORIGIN = 'https://launcher.vanto.test';
const UI_FOLDER = fileURLToPath(new URL('../../ui/', import.meta.url));
const CHROMIUM = process.env.VANTO_CHROMIUM || '/usr/bin/chromium';
const CONTENT_TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8' };

export async function launchBrowser() {
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args });
}

async function uiFiles() {
  const files = new Map();
  for (const name of await readdir(UI_FOLDER)) {
    files.set('/' + name, {
      body: await readFile(path.join(UI_FOLDER, name)),
      contentType: CONTENT_TYPES[path.extname(name)] || 'application/octet-stream',
    });
  }
  return files;
}

// A browser context: one local storage shared by the pages opened in it;
// viewport: {width, height} for a window smaller than the default.
export async function newLauncherContext(browser, { recent, viewport } = {}) {
  const storageState = recent === undefined ? undefined : {
    cookies: [],
    origins: [{ origin: ORIGIN, localStorage: [{ name: 'recentUfos', value: recent }] }],
  };
  const context = await browser.newContext({ storageState, ...(viewport && { viewport }) });
  context.setDefaultTimeout(20000);
  const files = await uiFiles();
  context.refused = [];
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    const file = url.origin === ORIGIN ? files.get(url.pathname) : undefined;
    if (file === undefined) {
      context.refused.push(url.href);
      return route.abort('blockedbyclient');
    }
    return route.fulfill({ status: 200, contentType: file.contentType, body: file.body });
  });
  return context;
}

// answers: {name: answer or [answers]} for the calls of the page's start;
// start: {action, project} for a window that open_launcher_window made.
export async function openLauncher(context, { answers, start } = {}) {
  const page = await context.newPage();
  await page.addInitScript(installShellStandIn, answers || {});
  if (start !== undefined) await page.addInitScript({ content: startScript(start.action, start.project) });
  await page.goto(ORIGIN + '/index.html');
  return new LauncherPage(page);
}

export class LauncherPage {
  constructor(page) {
    this.page = page;
  }

  // Every call so far, or those of one name: [{name, args}].
  async calls(name) {
    const calls = await this.page.evaluate(() => window.__shellStandIn.calls);
    return name === undefined ? calls : calls.filter((call) => call.name === name);
  }

  async args(name) {
    return (await this.calls(name)).map((call) => call.args);
  }

  async names() {
    return (await this.calls()).map((call) => call.name);
  }

  answer(name, answer) {
    return this.page.evaluate(([n, a]) => window.__shellStandIn.answer(n, a), [name, answer]);
  }

  // Settles the oldest held call of that name (the newest with {newest: true});
  // the page's own reaction runs before the next evaluation comes in.
  async settle(name, outcome, { newest = false } = {}) {
    const settled = await this.page.evaluate(([n, o, last]) => window.__shellStandIn.settle(n, o, last), [name, outcome, newest]);
    if (!settled) throw new Error(`no held call of ${name}`);
  }

  // Waits until predicate(arg), run in the page, holds: a loaded machine is slow, not wrong.
  until(predicate, arg) {
    return this.page.waitForFunction(predicate, arg, { timeout: 60000 });
  }

  // Until the page holds no dialog: a closed dialog removes itself on its
  // "close" event, which comes in a task of its own after the closing input.
  dialogsGone() {
    return this.until(() => document.querySelector('dialog') === null);
  }

  // The node of the browser's accessibility tree for the element that
  // selector finds: what a screen reader is told, roles and relations computed.
  async accessibilityNode(selector) {
    const cdp = await this.page.context().newCDPSession(this.page);
    try {
      const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
      const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
      const { nodes } = await cdp.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
      return nodes[0];
    } finally {
      await cdp.detach();
    }
  }

  // Runs a script as the shell does: in the page, as text.
  evaluate(script) {
    return this.page.evaluate(script);
  }

  // Clicks as the user would: a button inside the closed import disclosure is
  // reached by opening it first.
  async click(id) {
    const summary = this.page.locator(`details:not([open]):has(#${id}) > summary`);
    if (await summary.count() > 0) await summary.click();
    await this.page.click('#' + id);
  }

  text(id) {
    return this.page.locator('#' + id).textContent();
  }

  isRed(id) {
    return this.page.evaluate((i) => document.getElementById(i).classList.contains('error'), id);
  }

  property(id, name) {
    return this.page.evaluate(([i, n]) => document.getElementById(i)[n], [id, name]);
  }

  // A button the user can press to some effect: neither disabled nor marked busy.
  usable(id) {
    return this.page.evaluate((i) => {
      const button = document.getElementById(i);
      return !button.disabled && button.getAttribute('aria-disabled') !== 'true';
    }, id);
  }

  focusedText() {
    return this.page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
  }

  // The rows of a list: [[main line, second line]].
  rows(selector) {
    return this.page.$$eval(selector + ' > button.recent-project', (buttons) =>
      buttons.map((button) => [button.querySelector('strong').textContent, button.querySelector('small').textContent]));
  }

  storedRecent() {
    return this.page.evaluate(() => JSON.parse(localStorage.getItem('recentUfos')));
  }
}

// Runs body(launcher, context) on a fresh page in a fresh context, then
// checks that the page asked for nothing but its own files.
export async function withLauncher(browser, options, body) {
  const context = await newLauncherContext(browser, options);
  try {
    const launcher = await openLauncher(context, options);
    await body(launcher, context);
    if (context.refused.length > 0) throw new Error('requests refused: ' + context.refused.join(', '));
  } finally {
    await context.close();
  }
}

// The calls a road makes, without those of the page's start and its menu reports.
export async function roadCalls(launcher) {
  const background = new Set(['app.getName', 'app.getVersion', 'project_charsets', 'check_updates', 'update_menu']);
  return (await launcher.calls()).filter((call) => !background.has(call.name)).map((call) => [call.name, call.args]);
}
