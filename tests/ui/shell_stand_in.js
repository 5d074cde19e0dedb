// Runs in the page before any of its scripts, in place of the framework's
// global object window.__VANTO__: it records every call the page makes and
// answers as the test scripts it. Playwright serializes this function, so it
// must not use anything from this module's scope.
export function installShellStandIn(scripted) {
  const calls = [];
  const held = [];
  const answers = new Map(Object.entries(scripted || {}));
  const defaults = {
    'app.getName': { value: 'vanto.app' },
    'app.getVersion': { value: '0.1.38' },
    project_charsets: { value: [] },
  };

  // An answer is {value}, {error} or 'held' (pending until the test settles
  // it). A list of answers is used in order, its last one for every later call.
  function nextAnswer(name) {
    const queue = answers.get(name);
    if (queue === undefined) return defaults[name] || { value: null };
    if (!Array.isArray(queue)) return queue;
    return queue.length > 1 ? queue.shift() : queue[0];
  }

  function call(name, args) {
    calls.push({ name, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) });
    const answer = nextAnswer(name);
    if (answer === 'held') {
      return new Promise((resolve, reject) => held.push({ name, resolve, reject }));
    }
    if ('error' in answer) return Promise.reject(answer.error);
    return Promise.resolve(structuredClone(answer.value));
  }

  window.__VANTO__ = {
    core: { invoke: (name, args) => call(name, args) },
    dialog: {
      open: (options) => call('dialog.open', options),
      save: (options) => call('dialog.save', options),
    },
    app: {
      getName: () => call('app.getName'),
      getVersion: () => call('app.getVersion'),
    },
  };

  window.__shellStandIn = {
    calls,
    answer(name, answer) {
      answers.set(name, answer);
    },
    // Settles the oldest (or the newest) held call of that name; false when none is held.
    settle(name, outcome, newest) {
      const matches = (entry) => entry.name === name;
      const index = newest ? held.findLastIndex(matches) : held.findIndex(matches);
      if (index < 0) return false;
      const [entry] = held.splice(index, 1);
      if ('error' in outcome) entry.reject(outcome.error);
      else entry.resolve(outcome.value);
      return true;
    },
  };
}
