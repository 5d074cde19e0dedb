// Shows the product name and version the shell reports about itself.
(function showIdentity() {
  'use strict';

  const api = window.__VANTO__;
  const nameElement = document.getElementById('product-name');
  const versionElement = document.getElementById('version');

  if (!api || !api.app) {
    versionElement.textContent = 'The desktop shell is not available.';
    return;
  }

  Promise.all([api.app.getName(), api.app.getVersion()])
    .then(([productName, productVersion]) => {
      nameElement.textContent = productName;
      versionElement.textContent = 'Version ' + productVersion;
      document.title = productName;
    })
    .catch((error) => {
      versionElement.textContent = 'Could not read the version: ' + String(error);
    });
})();
