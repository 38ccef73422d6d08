// The bridge between a page and the studio: `zarnell.invoke(name, args)` calls
// a command, `zarnell.stream(name, args, onMessage)` reads a command's
// streamed answer message by message, `zarnell.listen(event, handler)` hears
// the studio's events, and `zarnell.window` is the label of the page's window
// ("main", "pop-library").
(() => {
  "use strict";
  const listeners = new Map();

  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value) || value instanceof Blob;
  }

  // The web view cannot hand a request body made of a Blob (or a File) over
  // to the studio (reading such a body crashes it), so one goes as its bytes.
  function bodyBytes(value) {
    return value instanceof Blob ? value.arrayBuffer() : value;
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
      body: raw ? await bodyBytes(args) : JSON.stringify(args ?? {}),
    });
    const type = response.headers.get("Content-Type") || "";
    if (response.ok && type.startsWith("application/octet-stream")) return response.arrayBuffer();
    const text = await response.text();
    const value = text.length ? JSON.parse(text) : null;
    if (!response.ok) throw value;
    return value;
  }

  // A streamed answer's body: messages, each its length (4 bytes,
  // little-endian) then its bytes.
  const STREAM_TYPE = "application/x-zarnell-messages";

  // Hands each whole message in what is pending and the new `chunk` (both
  // Uint8Arrays) to `onMessage` as an ArrayBuffer; gives the bytes of an
  // unfinished one.
  function takeMessages(pending, chunk, onMessage) {
    let bytes = chunk;
    if (pending.length) {
      bytes = new Uint8Array(pending.length + chunk.length);
      bytes.set(pending);
      bytes.set(chunk, pending.length);
    }
    let at = 0;
    while (bytes.length - at >= 4) {
      const size = new DataView(bytes.buffer, bytes.byteOffset + at, 4).getUint32(0, true);
      if (bytes.length - at - 4 < size) break;
      onMessage(bytes.slice(at + 4, at + 4 + size).buffer);
      at += 4 + size;
    }
    return bytes.slice(at);
  }

  // Calls a command whose answer is a stream of messages; `onMessage(buffer)`
  // gets each as it comes. Gives {done, stop}: `done` resolves once the
  // stream has ended (the studio ended it, or `stop` was called) and rejects
  // with the failure value when the call fails; `stop` ends the stream, and
  // the studio stops sending.
  function stream(name, args, onMessage) {
    const abort = new AbortController();
    let stopped = false;
    const done = (async () => {
      const response = await fetch("/ipc/" + encodeURIComponent(name), {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(args ?? {}),
        signal: abort.signal,
      });
      if (!response.ok) {
        const text = await response.text();
        throw text.length ? JSON.parse(text) : null;
      }
      if (!(response.headers.get("Content-Type") || "").startsWith(STREAM_TYPE)) throw "Command " + name + " gave no stream";
      const reader = response.body.getReader();
      let pending = new Uint8Array(0);
      for (;;) {
        const { value, done: ended } = await reader.read();
        if (ended) return;
        pending = takeMessages(pending, value, onMessage);
      }
    })()
      .catch((failure) => {
        if (!stopped) throw failure;
      })
      // However it ended (a handler that threw among the ways), the studio
      // stops sending.
      .finally(() => abort.abort());
    return {
      done,
      stop: () => {
        stopped = true;
        abort.abort();
      },
    };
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
  Object.defineProperty(window, "zarnell", { value: Object.freeze({ invoke, stream, listen, window: window.__zarnellWindow ?? null }) });
})();
