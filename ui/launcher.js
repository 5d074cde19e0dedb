// The launcher page: opens, creates, imports and reopens local projects,
// lists and opens cloud projects, and checks for and installs updates. It
// does no file or network work itself: every step is a command of the shell,
// reached through the framework's global object.
(function startLauncherPage() {
  'use strict';

  const shell = window.__VANTO__;
  const invoke = (name, args) => shell.core.invoke(name, args);

  const RECENT_KEY = 'recentUfos';
  const RECENT_LIMIT = 10;
  const FONT_EXTENSIONS = ['otf', 'ttf', 'woff', 'woff2', 'glyphs', 'glyphspackage', 'zip'];
  const ACCESS_ROLES = { owner: 'Owner', edit: 'Can edit', view: 'View only' };
  // A file name holds at most 255 bytes of UTF-8.
  const FILE_NAME_LIMIT = 255;
  const DESIGNSPACE_SUFFIX = '.designspace';

  const element = (id) => document.getElementById(id);
  const appName = element('app-name');
  const versionText = element('version');
  const openProjectButton = element('open-project');
  const openCloudButton = element('open-cloud');
  const cloudSection = element('cloud-projects');
  const cloudStatus = element('cloud-status');
  const cloudList = element('cloud-list');
  const recentSection = element('recent-projects');
  const recentList = element('recent-list');
  const charsetSelect = element('charset');
  const newProjectButton = element('new-project');
  const importButton = element('import-project');
  const projectLine = element('project');
  const statusLine = element('status');
  const checkUpdatesButton = element('check-updates');
  const installUpdateButton = element('install-update');
  const updateStatus = element('update-status');

  // The menu labels a button performs, in the order the menu report lists them.
  const commands = [
    ['Open Cloud Project…', openCloudButton],
    ['Open Project…', openProjectButton],
    ['New UFO…', newProjectButton],
    ['Import Font…', importButton],
    ['Check for Updates…', checkUpdatesButton],
    ['Install and Restart…', installUpdateButton],
  ];

  // Answers arrive in any order: only the latest launch may show or remember its outcome.
  let launchAttempt = 0;
  let openingCloud = false;
  let selectedCloud = null;
  let offeredVersion = null;
  let previous = '';

  // On a page longer than the window the status lines sit below the fold: an
  // outcome is brought into view, or the user would see no reaction at all.
  function show(target, text) {
    target.textContent = text;
    target.scrollIntoView({ block: 'nearest' });
  }

  function showError(target, error) {
    show(target, String(error));
  }

  function showErrorInRed(target, error) {
    showError(target, error);
    target.classList.add('error');
  }

  // The text after the last slash or backslash: paths may come from either convention.
  function lastComponent(path) {
    return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  }

  function fontBaseName(path) {
    return lastComponent(path).replace(/\.[^.]+$/, '');
  }

  const utf8 = new TextEncoder();
  const byteLength = (text) => utf8.encode(text).length;
  const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

  // The pieces from the first on, joined, as far as they fit `room` bytes.
  function fittingStart(pieces, room) {
    let kept = '';
    let used = 0;
    for (const piece of pieces) {
      used += byteLength(piece);
      if (used > room) break;
      kept += piece;
    }
    return kept;
  }

  // A suggested name the file system can hold, as the shell fits its own:
  // `stem` and `suffix` within `limit` bytes, the stem cut at the last
  // grapheme boundary that lets them fit (no accent parted from its letter),
  // between code points only when not even the first grapheme fits, and
  // white space the cut leaves at its end dropped. A dialog that suggests a
  // name too long sets the user up for a failure after the choice.
  function fittedFileName(stem, suffix, limit) {
    const room = Math.max(limit - byteLength(suffix), 0);
    if (byteLength(stem) <= room) return stem + suffix;
    let kept = fittingStart(Array.from(graphemes.segment(stem), ({ segment }) => segment), room);
    if (kept === '') kept = fittingStart(Array.from(stem), room);
    return kept.replace(/\p{White_Space}+$/u, '') + suffix;
  }

  // A failing dialog ends the road silently, as a cancelled one does.
  function askForPath(dialog, options) {
    return dialog(options).catch(() => null);
  }

  // A busy button is marked, not disabled: a disabled button drops the
  // keyboard focus to the body, and the user's place on the page with it. The
  // action behind a busy button refuses to run.
  function setBusy(button, busy) {
    if (busy) button.setAttribute('aria-disabled', 'true');
    else button.removeAttribute('aria-disabled');
  }

  function isBusy(button) {
    return button.getAttribute('aria-disabled') === 'true';
  }

  function rowButton(mainLine, secondLine, onClick) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'recent-project';
    const main = document.createElement('strong');
    main.textContent = mainLine;
    const second = document.createElement('small');
    second.textContent = secondLine;
    button.append(main, second);
    button.addEventListener('click', onClick);
    return button;
  }

  // Opening projects

  async function launch(path, extra) {
    if (!path) return;
    const attempt = ++launchAttempt;
    statusLine.classList.remove('error');
    show(statusLine, 'Opening the local editor…');
    try {
      await invoke('open_project', { project: path, ...extra });
    } catch (error) {
      if (attempt === launchAttempt) showErrorInRed(statusLine, error);
      return;
    }
    if (attempt !== launchAttempt) return;
    rememberProject(path);
    projectLine.textContent = '';
    statusLine.textContent = '';
  }

  async function openPickedProject() {
    let path;
    try {
      path = await invoke('pick_project', {});
    } catch (error) {
      showErrorInRed(statusLine, error);
      return;
    }
    if (typeof path === 'string') launch(path);
  }

  // Launches a new UFO at a path the user chose, with what the road adds.
  async function launchAtDestination(path, extra) {
    let destination;
    try {
      destination = await invoke('project_destination', { project: path });
    } catch (error) {
      showErrorInRed(statusLine, error);
      return;
    }
    launch(path, { ...extra, destination });
  }

  async function createProject() {
    const path = await askForPath(shell.dialog.save, { title: 'Create UFO', defaultPath: 'NewFamily.ufo' });
    if (!path) return;
    const charset = charsetSelect.value || 'basic-latin';
    await launchAtDestination(path, { charset });
  }

  async function importFont() {
    const source = await askForPath(shell.dialog.open, {
      multiple: false,
      filters: [{ name: 'Font', extensions: FONT_EXTENSIONS }],
    });
    if (!source) return;
    let kind;
    try {
      kind = await invoke('import_kind', { source });
    } catch (error) {
      showErrorInRed(statusLine, error);
      return;
    }
    const baseName = fontBaseName(source);
    if (kind === 'family') {
      let folder;
      try {
        // The folder's name becomes its Designspace file's: that name must fit too.
        const defaultPath = fittedFileName(baseName, '', FILE_NAME_LIMIT - byteLength(DESIGNSPACE_SUFFIX));
        folder = await shell.dialog.save({ title: 'Import into a new family folder', defaultPath });
      } catch (error) {
        showErrorInRed(statusLine, error);
        return;
      }
      if (!folder) return;
      launch(folder + '/' + lastComponent(folder) + DESIGNSPACE_SUFFIX, { source });
      return;
    }
    const path = await askForPath(shell.dialog.save, { title: 'Save imported UFO', defaultPath: baseName + '.ufo' });
    if (!path) return;
    await launchAtDestination(path, { source });
  }

  async function loadCharsets() {
    try {
      const charsets = await invoke('project_charsets', {});
      for (const [id, title] of charsets) {
        if (id === 'basic-latin') continue;
        const option = document.createElement('option');
        option.value = id;
        option.textContent = title;
        charsetSelect.append(option);
      }
    } catch (error) {
      statusLine.textContent = 'Could not load character sets: ' + String(error);
    }
  }

  // Cloud projects

  async function loadCloudProjects() {
    if (openCloudButton.disabled) return;
    openCloudButton.disabled = true;
    cloudSection.hidden = false;
    openCloudButton.setAttribute('aria-expanded', 'true');
    cloudSection.focus();
    cloudList.replaceChildren();
    cloudStatus.textContent = 'Loading projects. Confirm in your browser if prompted…';
    try {
      const projects = await invoke('cloud_projects', {});
      const rows = projects.map(cloudRow);
      cloudList.replaceChildren(...rows);
      cloudStatus.textContent = rows.length === 0 ? 'No cloud projects yet.' : '';
      if (rows.length > 0) rows[0].focus();
    } catch (error) {
      showError(cloudStatus, error);
    } finally {
      openCloudButton.disabled = false;
    }
  }

  function cloudRow(project) {
    const role = Object.hasOwn(ACCESS_ROLES, project.access) ? ACCESS_ROLES[project.access] : '';
    const row = rowButton(project.name, role, () => openCloudFont(row, project.name));
    row.dataset.uid = project.uid;
    return row;
  }

  async function openCloudFont(row, name) {
    if (openingCloud) return;
    openingCloud = true;
    cloudStatus.textContent = 'Opening ' + name + '…';
    try {
      await invoke('open_cloud_project', { uid: row.dataset.uid });
      selectedCloud = row;
      cloudStatus.textContent = '';
    } catch (error) {
      showError(cloudStatus, error);
    } finally {
      openingCloud = false;
    }
  }

  // Recent projects, shared by every launcher page through local storage

  function recentProjects() {
    let stored;
    try {
      stored = JSON.parse(localStorage.getItem(RECENT_KEY) ?? '[]');
    } catch {
      return [];
    }
    return Array.isArray(stored) ? stored.filter((path) => typeof path === 'string') : [];
  }

  function rememberProject(path) {
    if (typeof path !== 'string') return;
    const projects = [path, ...recentProjects().filter((stored) => stored !== path)].slice(0, RECENT_LIMIT);
    try {
      localStorage.setItem(RECENT_KEY, JSON.stringify(projects));
    } catch {
      // A full or refused storage keeps the list it had.
    }
    renderRecentProjects();
  }

  function recentRow(path, onClick) {
    return rowButton(lastComponent(path), path, onClick);
  }

  function renderRecentProjects() {
    const projects = recentProjects();
    recentSection.hidden = projects.length === 0;
    recentList.replaceChildren(...projects.map((path) => recentRow(path, () => launch(path))));
  }

  function openRecentDialog() {
    const dialog = document.createElement('dialog');
    const heading = document.createElement('h2');
    heading.id = 'open-recent-heading';
    heading.textContent = 'Open Recent';
    dialog.setAttribute('aria-labelledby', heading.id);
    const rows = recentProjects().map((path) => recentRow(path, () => {
      dialog.close();
      launch(path);
    }));
    const cancel = document.createElement('button');
    cancel.type = 'button';
    cancel.textContent = 'Cancel';
    cancel.addEventListener('click', () => dialog.close());
    dialog.append(heading, ...rows, cancel);
    dialog.addEventListener('close', () => dialog.remove());
    document.body.append(dialog);
    dialog.showModal();
  }

  // Updates

  // The silent check at load leaves the page where it is: the user asked for
  // nothing yet, and an offer is read out by the live line anyway.
  async function checkUpdates(silent) {
    if (isBusy(checkUpdatesButton)) return;
    setBusy(checkUpdatesButton, true);
    const say = silent ? (text) => { updateStatus.textContent = text; } : (text) => show(updateStatus, text);
    say(silent ? '' : 'Checking for updates…');
    installUpdateButton.hidden = true;
    offeredVersion = null;
    try {
      const offer = await invoke('check_updates', {});
      if (Array.isArray(offer)) {
        const [version, notes] = offer;
        offeredVersion = version;
        const sentence = 'Version ' + version + ' is available.';
        installUpdateButton.hidden = false;
        say(notes ? sentence + ' ' + notes : sentence);
      } else if (!silent) {
        say('You have the latest version.');
      }
    } catch (error) {
      if (!silent) say(String(error));
    } finally {
      setBusy(checkUpdatesButton, false);
    }
  }

  async function installUpdate() {
    if (offeredVersion == null || isBusy(installUpdateButton)) return;
    setBusy(checkUpdatesButton, true);
    setBusy(installUpdateButton, true);
    show(updateStatus, 'Downloading and installing the update…');
    try {
      await invoke('install_update', { version: offeredVersion });
      // The program ends now: the buttons stay busy.
      show(updateStatus, 'Restarting…');
    } catch (error) {
      showError(updateStatus, error);
      setBusy(checkUpdatesButton, false);
      setBusy(installUpdateButton, false);
    }
  }

  // The menu bar: the shell enables exactly the items the page reports

  function enabled() {
    if (document.querySelector('dialog[open]')) return [];
    const labels = ['New Window', 'Keyboard Shortcuts'];
    for (const [label, button] of commands) {
      if (!button.disabled && !isBusy(button) && !button.hidden) labels.push(label);
    }
    if (recentProjects().length > 0) labels.push('Open Recent…');
    return labels;
  }

  // The observer calls this for every change of the page; the shell hears only changes of the list.
  function syncMenu() {
    const labels = enabled();
    const report = JSON.stringify(labels);
    if (report === previous) return;
    previous = report;
    invoke('update_menu', { enabled: labels, checked: [] }).catch(() => {
      previous = '';
    });
  }

  function perform(label) {
    if (!enabled().includes(label)) return;
    if (label === 'New Window') {
      invoke('new_project_window', {}).catch((error) => showError(statusLine, error));
      return;
    }
    if (label === 'Open Recent…') {
      openRecentDialog();
      return;
    }
    const command = commands.find(([name]) => name === label);
    if (command) command[1].click();
  }

  function readStartObject() {
    const start = window.__vantoStart;
    if (!start) return;
    if (typeof start.project === 'string' && start.project !== '') {
      launch(start.project);
    } else if (typeof start.action === 'string' && start.action !== '') {
      perform(start.action);
    }
  }

  // Start

  openProjectButton.addEventListener('click', openPickedProject);
  openCloudButton.addEventListener('click', loadCloudProjects);
  newProjectButton.addEventListener('click', createProject);
  importButton.addEventListener('click', importFont);
  checkUpdatesButton.addEventListener('click', () => checkUpdates(false));
  installUpdateButton.addEventListener('click', installUpdate);

  window.addEventListener('desktop-menu', (event) => perform(event.detail));
  window.addEventListener('project-closed', (event) => {
    for (const button of [openCloudButton, openProjectButton, newProjectButton, importButton]) {
      button.disabled = false;
    }
    if (selectedCloud) {
      selectedCloud.focus();
      selectedCloud = null;
    }
    renderRecentProjects();
    syncMenu();
    perform(event.detail);
  });
  window.addEventListener('family-created', (event) => rememberProject(event.detail));
  window.addEventListener('storage', (event) => {
    if (event.key === RECENT_KEY) renderRecentProjects();
  });
  window.addEventListener('load', () => {
    loadCharsets();
    checkUpdates(true);
  }, { once: true });
  window.addEventListener('load', readStartObject);
  new MutationObserver(syncMenu).observe(document.body, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ['disabled', 'aria-disabled', 'hidden', 'open'],
  });

  shell.app.getName().then((name) => {
    if (name === 'vanto Staging') appName.textContent = name;
  }, () => {});
  shell.app.getVersion().then((version) => {
    versionText.textContent = version;
  }, () => {});

  syncMenu();
  renderRecentProjects();
})();
