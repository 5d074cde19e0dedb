// The roads to a local project: the calls each makes, in order, with exactly
// the keys it has values for; where each failure shows and in which colour.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, withLauncher, roadCalls } from './launcher_page.js';
import { desktopMenuScript } from './shell_events.js';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

const FONT_FILTER = { multiple: false, filters: [{ name: 'Font', extensions: ['otf', 'ttf', 'woff', 'woff2', 'glyphs', 'glyphspackage', 'zip'] }] };

describe('each road reaches open_project with its own arguments', () => {
  const roads = [
    {
      road: 'Open Project…',
      button: 'open-project',
      answers: { pick_project: { value: '/fonts/A.ufo' } },
      calls: [['pick_project', {}], ['open_project', { project: '/fonts/A.ufo' }]],
      remembered: '/fonts/A.ufo',
    },
    {
      road: 'Create UFO, the character set chosen',
      button: 'new-project',
      charset: 'latin-ext',
      answers: { 'dialog.save': { value: '/fonts/New.ufo' }, project_destination: { value: 'new' } },
      calls: [
        ['dialog.save', { title: 'Create UFO', defaultPath: 'NewFamily.ufo' }],
        ['project_destination', { project: '/fonts/New.ufo' }],
        ['open_project', { project: '/fonts/New.ufo', charset: 'latin-ext', destination: 'new' }],
      ],
      remembered: '/fonts/New.ufo',
    },
    {
      road: 'Create UFO over an existing folder keeps its token',
      button: 'new-project',
      answers: { 'dialog.save': { value: '/fonts/Old.ufo' }, project_destination: { value: '1718000000123456789' } },
      calls: [
        ['dialog.save', { title: 'Create UFO', defaultPath: 'NewFamily.ufo' }],
        ['project_destination', { project: '/fonts/Old.ufo' }],
        ['open_project', { project: '/fonts/Old.ufo', charset: 'basic-latin', destination: '1718000000123456789' }],
      ],
      remembered: '/fonts/Old.ufo',
    },
    {
      road: 'import of a single font',
      button: 'import-project',
      answers: {
        'dialog.open': { value: '/in/Sans-Bold.otf' },
        import_kind: { value: 'single' },
        'dialog.save': { value: '/out/Sans-Bold.ufo' },
        project_destination: { value: 'new' },
      },
      calls: [
        ['dialog.open', FONT_FILTER],
        ['import_kind', { source: '/in/Sans-Bold.otf' }],
        ['dialog.save', { title: 'Save imported UFO', defaultPath: 'Sans-Bold.ufo' }],
        ['project_destination', { project: '/out/Sans-Bold.ufo' }],
        ['open_project', { project: '/out/Sans-Bold.ufo', source: '/in/Sans-Bold.otf', destination: 'new' }],
      ],
      remembered: '/out/Sans-Bold.ufo',
    },
    {
      road: 'import of a family, Windows folders joined with a slash',
      button: 'import-project',
      answers: {
        'dialog.open': { value: 'C:\\Fonts\\Family.glyphs' },
        import_kind: { value: 'family' },
        'dialog.save': { value: 'C:\\Out\\Fam' },
      },
      calls: [
        ['dialog.open', FONT_FILTER],
        ['import_kind', { source: 'C:\\Fonts\\Family.glyphs' }],
        ['dialog.save', { title: 'Import into a new family folder', defaultPath: 'Family' }],
        ['open_project', { project: 'C:\\Out\\Fam/Fam.designspace', source: 'C:\\Fonts\\Family.glyphs' }],
      ],
      remembered: 'C:\\Out\\Fam/Fam.designspace',
    },
  ];

  for (const { road, button, charset, answers, calls, remembered } of roads) {
    test(road, () => withLauncher(browser, {
      answers: { project_charsets: { value: [['basic-latin', 'Basic Latin'], ['latin-ext', 'Latin Extended']] }, ...answers },
    }, async (launcher) => {
      if (charset) await launcher.page.selectOption('#charset', charset);
      await launcher.click(button);
      assert.deepEqual(await roadCalls(launcher), calls);
      assert.equal(await launcher.text('status'), '');
      assert.deepEqual(await launcher.storedRecent(), [remembered]);
    }));
  }

  test('a cancelled dialog or picker ends the road with no further call', async () => {
    const cancelled = [
      ['open-project', { pick_project: { value: null } }, ['pick_project']],
      ['new-project', { 'dialog.save': { value: null } }, ['dialog.save']],
      ['import-project', { 'dialog.open': { value: null } }, ['dialog.open']],
      ['import-project', { 'dialog.open': { value: '/a.otf' }, import_kind: { value: 'single' }, 'dialog.save': { value: null } },
        ['dialog.open', 'import_kind', 'dialog.save']],
      ['import-project', { 'dialog.open': { value: '/a.otf' }, import_kind: { value: 'family' }, 'dialog.save': { value: null } },
        ['dialog.open', 'import_kind', 'dialog.save']],
    ];
    for (const [button, answers, names] of cancelled) {
      await withLauncher(browser, { answers }, async (launcher) => {
        await launcher.click(button);
        assert.deepEqual((await roadCalls(launcher)).map(([name]) => name), names, button);
        assert.equal(await launcher.text('status'), '');
      });
    }
  });

  test('the base name of the font file names what the import suggests', async () => {
    const names = [
      ['a.b.otf', 'a.b'],
      ['.otf', ''],
      ['C:\\x\\f.otf', 'f'],
      ['/fonts/Sans', 'Sans'],
      ['/fonts/Sans.', 'Sans.'],
      ['/fonts\\mixed/Serif.woff2', 'Serif'],
    ];
    for (const [source, base] of names) {
      for (const [kind, suggested] of [['family', base], ['single', base + '.ufo']]) {
        await withLauncher(browser, {
          answers: { 'dialog.open': { value: source }, import_kind: { value: kind }, 'dialog.save': { value: null } },
        }, async (launcher) => {
          await launcher.click('import-project');
          const [save] = await launcher.args('dialog.save');
          assert.equal(save.defaultPath, suggested, `${kind} import of ${source}`);
        });
      }
    }
  });

  test('a long font name is cut so that the family folder and its Designspace can be made', async () => {
    // The folder's name holds at most 255 - 12 bytes: "<folder>.designspace" is 255 at most.
    const a = (count) => 'a'.repeat(count);
    const familyEmoji = '\u{1F469}\u200D\u{1F467}'; // one grapheme, 11 bytes
    const names = [
      ['fits exactly', a(243) + '.otf', a(243)],
      ['one byte over', a(244) + '.otf', a(243)],
      ['a font file name of 255 bytes', a(251) + '.otf', a(243)],
      ['two-byte letters, the cut inside one', 'a' + '\u00fc'.repeat(125) + '.otf', 'a' + '\u00fc'.repeat(121)],
      ['Han', '\u4e2d'.repeat(83) + '.ttf', '\u4e2d'.repeat(81)],
      ['a mark is not parted from its letter', a(241) + 'e\u0301.otf', a(241)],
      ['a letter and its mark that fit stay', a(240) + 'e\u0301bb.otf', a(240) + 'e\u0301'],
      ['an emoji sequence is not split', a(236) + familyEmoji + '.otf', a(236)],
      ['a space left at the cut goes', a(242) + ' bbbb.otf', a(242)],
      ['a letter with more marks than fit is cut between code points', 'e' + '\u0301'.repeat(130) + '.otf', 'e' + '\u0301'.repeat(121)],
    ];
    for (const [what, file, suggested] of names) {
      await withLauncher(browser, {
        answers: { 'dialog.open': { value: '/in/' + file }, import_kind: { value: 'family' }, 'dialog.save': { value: '/out/' + suggested } },
      }, async (launcher) => {
        await launcher.click('import-project');
        const [save] = await launcher.args('dialog.save');
        assert.equal(save.defaultPath, suggested, what);
        const [open] = await launcher.args('open_project');
        const designspace = open.project.slice(open.project.lastIndexOf('/') + 1);
        assert.equal(designspace, suggested + '.designspace', what);
        assert.ok(Buffer.byteLength(designspace) <= 255, `${what}: ${Buffer.byteLength(designspace)} bytes`);
      });
    }
  });

  test('character sets from the shell follow the two built-in ones; basic-latin is not offered twice', () =>
    withLauncher(browser, {
      answers: { project_charsets: { value: [['basic-latin', 'Basic Latin'], ['arabic', 'Arabic'], ['cyrillic', 'Cyrillic <b>']] } },
    }, async (launcher) => {
      const options = await launcher.page.$$eval('#charset option', (all) => all.map((o) => [o.value, o.textContent]));
      assert.deepEqual(options, [['basic-latin', 'Basic Latin'], ['blank', 'Blank'], ['arabic', 'Arabic'], ['cyrillic', 'Cyrillic <b>']]);
      assert.equal(await launcher.property('charset', 'value'), 'basic-latin');
    }));
});

describe('failures show where they belong', () => {
  const BUTTONS = ['open-project', 'open-cloud', 'new-project', 'import-project', 'check-updates'];
  const failures = [
    { what: 'pick_project', button: 'open-project', answers: { pick_project: { error: 'No folder chosen twice' } }, shows: 'No folder chosen twice', red: true },
    { what: 'open_project', button: 'open-project', answers: { pick_project: { value: '/a.ufo' }, open_project: { error: 'Local process executable missing: /x' } }, shows: 'Local process executable missing: /x', red: true },
    { what: 'project_destination of Create UFO', button: 'new-project', answers: { 'dialog.save': { value: '/f' }, project_destination: { error: 'Choose a UFO folder, not a file or shortcut.' } }, shows: 'Choose a UFO folder, not a file or shortcut.', red: true },
    { what: 'project_destination of the import', button: 'import-project', answers: { 'dialog.open': { value: '/a.otf' }, import_kind: { value: 'single' }, 'dialog.save': { value: '/f' }, project_destination: { error: 'Permission denied' } }, shows: 'Permission denied', red: true },
    { what: 'import_kind', button: 'import-project', answers: { 'dialog.open': { value: '/a.otf' }, import_kind: { error: 'Unsupported font file' } }, shows: 'Unsupported font file', red: true },
    { what: 'the family save dialog', button: 'import-project', answers: { 'dialog.open': { value: '/a.otf' }, import_kind: { value: 'family' }, 'dialog.save': { error: 'dialog broke' } }, shows: 'dialog broke', red: true },
    { what: 'the save dialog of Create UFO (silent)', button: 'new-project', answers: { 'dialog.save': { error: 'dialog broke' } }, shows: '', red: false },
    { what: 'the open dialog of the import (silent)', button: 'import-project', answers: { 'dialog.open': { error: 'dialog broke' } }, shows: '', red: false },
    { what: 'the single-font save dialog (silent)', button: 'import-project', answers: { 'dialog.open': { value: '/a.otf' }, import_kind: { value: 'single' }, 'dialog.save': { error: 'dialog broke' } }, shows: '', red: false },
  ];
  for (const { what, button, answers, shows, red } of failures) {
    test(what, () => withLauncher(browser, { answers }, async (launcher) => {
      await launcher.click(button);
      assert.equal(await launcher.text('status'), shows);
      assert.equal(await launcher.isRed('status'), red);
      for (const id of BUTTONS) assert.equal(await launcher.usable(id), true, id);
      assert.equal(await launcher.storedRecent(), null);
    }));
  }

  test('a failing project_charsets shows in status, not in red', () =>
    withLauncher(browser, { answers: { project_charsets: { error: 'Missing runtime directory' } } }, async (launcher) => {
      assert.equal(await launcher.text('status'), 'Could not load character sets: Missing runtime directory');
      assert.equal(await launcher.isRed('status'), false);
    }));

  test('a failing New Window shows in status and leaves its colour as it was', async () => {
    for (const redBefore of [false, true]) {
      await withLauncher(browser, {
        answers: { pick_project: { error: 'earlier failure' }, new_project_window: { error: 'A project window is required.' } },
      }, async (launcher) => {
        if (redBefore) await launcher.click('open-project');
        await launcher.evaluate(desktopMenuScript('New Window'));
        assert.deepEqual(await launcher.args('new_project_window'), [{}]);
        assert.equal(await launcher.text('status'), 'A project window is required.');
        assert.equal(await launcher.isRed('status'), redBefore);
      });
    }
  });

  test('a launch shows its progress, and a success after a failure clears the red', () =>
    withLauncher(browser, {
      answers: { pick_project: { value: '/a.ufo' }, open_project: [{ error: 'It broke' }, 'held'] },
    }, async (launcher) => {
      await launcher.click('open-project');
      assert.equal(await launcher.isRed('status'), true);
      await launcher.click('open-project');
      assert.equal(await launcher.text('status'), 'Opening the local editor…');
      assert.equal(await launcher.isRed('status'), false);
      await launcher.settle('open_project', { value: null });
      assert.equal(await launcher.text('status'), '');
      assert.equal(await launcher.text('project'), '');
    }));
});

describe('a later launch voids an earlier one', () => {
  const RECENT = JSON.stringify(['/p/A.ufo', '/p/B.ufo', '/p/C.ufo']);
  const clickRecent = (launcher, main) => launcher.page.click(`#recent-list button:has(strong:text-is("${main}"))`);

  test('the earlier success that arrives last is neither shown nor remembered', () =>
    withLauncher(browser, { recent: RECENT, answers: { open_project: 'held' } }, async (launcher) => {
      await clickRecent(launcher, 'C.ufo');
      await clickRecent(launcher, 'B.ufo');
      assert.deepEqual(await launcher.args('open_project'), [{ project: '/p/C.ufo' }, { project: '/p/B.ufo' }]);
      await launcher.settle('open_project', { value: null });
      assert.equal(await launcher.text('status'), 'Opening the local editor…');
      assert.deepEqual(await launcher.storedRecent(), ['/p/A.ufo', '/p/B.ufo', '/p/C.ufo']);
      await launcher.settle('open_project', { error: 'Close the cloud project first.' });
      assert.equal(await launcher.text('status'), 'Close the cloud project first.');
      assert.equal(await launcher.isRed('status'), true);
      assert.deepEqual(await launcher.storedRecent(), ['/p/A.ufo', '/p/B.ufo', '/p/C.ufo']);
    }));

  test('the earlier failure that arrives last does not cover the later success', () =>
    withLauncher(browser, { recent: RECENT, answers: { open_project: 'held' } }, async (launcher) => {
      await clickRecent(launcher, 'C.ufo');
      await clickRecent(launcher, 'B.ufo');
      await launcher.settle('open_project', { value: null }, { newest: true });
      assert.equal(await launcher.text('status'), '');
      assert.deepEqual(await launcher.storedRecent(), ['/p/B.ufo', '/p/A.ufo', '/p/C.ufo']);
      await launcher.settle('open_project', { error: 'It broke late' });
      assert.equal(await launcher.text('status'), '');
      assert.equal(await launcher.isRed('status'), false);
    }));
});
