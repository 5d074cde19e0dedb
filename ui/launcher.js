// Shows the product name and version the shell reports about itself, and
// offers, as buttons, the two actions that work so far: a new window and the
// project picker.
(function startLauncher() {
  'use strict';

  const api = window.__VANTO__;
  const nameElement = document.getElementById('product-name');
  const versionElement = document.getElementById('version');
  const statusElement = document.getElementById('status');

  if (!api || !api.app || !api.core) {
    versionElement.textContent = 'The desktop shell is not available.';
    return;
  }
  const invoke = api.core.invoke;
  const showError = (error) => {
    statusElement.textContent = typeof error === 'string' ? error : String(error);
  };

  Promise.all([api.app.getName(), api.app.getVersion()])
    .then(([productName, productVersion]) => {
      nameElement.textContent = productName;
      versionElement.textContent = 'Version ' + productVersion;
      document.title = productName;
    })
    .catch((error) => {
      versionElement.textContent = 'Could not read the version: ' + String(error);
    });

  const newWindow = () => {
    statusElement.textContent = '';
    invoke('new_project_window', {}).catch(showError);
  };

  // Opening a project is not built yet: its answer says so.
  const openProject = () => {
    statusElement.textContent = '';
    invoke('pick_project', {})
      .then((project) => (project === null ? null : invoke('open_project', { project })))
      .catch(showError);
  };

  document.getElementById('new-window').addEventListener('click', newWindow);
  document.getElementById('open-project').addEventListener('click', openProject);
})();
