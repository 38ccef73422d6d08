// What the page modules reach at import and while they run, stood in for in
// node: the page's own storage, no channel to the other windows, and a studio
// bridge that refuses every command, since the modules reach the studio only
// through their proxies, which the tests stand fakes in for. Set up before
// the page modules are imported; gives the storage's map.
export function standInForThePage() {
  const stored = new Map();
  globalThis.BroadcastChannel = undefined;
  globalThis.window = {
    zarnell: {
      window: "main",
      invoke: async (name) => {
        throw new Error(`the command ${name} reached the bridge past the proxy's stand-in`);
      },
      listen: () => () => {},
    },
  };
  globalThis.localStorage = {
    getItem: (key) => stored.get(key) ?? null,
    setItem: (key, value) => stored.set(key, String(value)),
    removeItem: (key) => stored.delete(key),
  };
  return stored;
}

// Stands fakes in for the functions `names` of `proxy` (Object.assign, as
// the proxies allow): each call is kept as [name, ...args] and answered by
// `answers.get(name)`, a value or a function of the call's arguments (null
// when none is set). `called(name)` gives the arguments of each call of it.
export function standInForProxy(proxy, names) {
  const calls = [];
  const answers = new Map();
  Object.assign(proxy, Object.fromEntries(names.map((name) => [name, async (...args) => {
    calls.push([name, ...args]);
    const answer = answers.get(name);
    return typeof answer === "function" ? answer(...args) : answer ?? null;
  }])));
  const called = (name) => calls.filter(([each]) => each === name).map(([, ...args]) => args);
  return { calls, answers, called };
}
