// What the page modules reach at import and while they run, stood in for in
// node: the studio bridge, whose commands `invoke(name, args)` answers, the
// page's own storage, and no channel to the other windows. Set up before the
// page modules are imported; gives the storage's map.
export function standInForThePage(invoke) {
  const stored = new Map();
  globalThis.BroadcastChannel = undefined;
  globalThis.window = { zarnell: { window: "main", invoke, listen: () => () => {} } };
  globalThis.localStorage = {
    getItem: (key) => stored.get(key) ?? null,
    setItem: (key, value) => stored.set(key, String(value)),
    removeItem: (key) => stored.delete(key),
  };
  return stored;
}
