// The bridge between a page and the studio: `zarnell.invoke(name, args)` calls
// a command, `zarnell.listen(event, handler)` hears the studio's events, and
// `zarnell.window` is the label of the page's window ("main", "pop-library").
(() => {
  "use strict";
  const listeners = new Map();

  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value) || value instanceof Blob;
  }

  // JSON arguments go as a JSON object; bytes (an ArrayBuffer, a typed array or
  // a Blob) go as a raw body, with `options.headers` beside them.
  // Resolves with the answer: a JSON value, or an ArrayBuffer for a byte
  // answer. Rejects with the failure value.
  async function invoke(name, args = {}, options = {}) {
    const raw = isBytes(args);
    const headers = Object.assign({}, raw ? options.headers || {} : {});
    headers["Content-Type"] = raw ? "application/octet-stream" : "application/json";
    const response = await fetch("/ipc/" + encodeURIComponent(name), {
      method: "POST",
      headers,
      body: raw ? args : JSON.stringify(args ?? {}),
    });
    const type = response.headers.get("Content-Type") || "";
    if (response.ok && type.startsWith("application/octet-stream")) return response.arrayBuffer();
    const text = await response.text();
    const value = text.length ? JSON.parse(text) : null;
    if (!response.ok) throw value;
    return value;
  }

  // Gives a function that stops listening.
  function listen(event, handler) {
    if (!listeners.has(event)) listeners.set(event, new Set());
    const entry = { handler };
    listeners.get(event).add(entry);
    return () => listeners.get(event)?.delete(entry);
  }

  // Called by the studio with the event's name and its payload as JSON text.
  function deliver(event, payloadText) {
    const set = listeners.get(event);
    if (!set || set.size === 0) return;
    const payload = JSON.parse(payloadText);
    for (const { handler } of [...set]) {
      try {
        handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  Object.defineProperty(window, "__zarnellEvent", { value: deliver });
  Object.defineProperty(window, "zarnell", { value: Object.freeze({ invoke, listen, window: window.__zarnellWindow ?? null }) });
})();
