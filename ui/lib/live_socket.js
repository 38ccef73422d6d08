// The LIVE connection: the web service hands out a socket address on its own
// host (`live_connect`); each message on that socket is one live event in
// the show's form, which goes the road of lib/live_events.js. A message of
// any other form, or with a number the studio cannot take, is refused with a
// line in the studio's log. A dropped socket is opened again, with a fresh
// address, after a growing pause.
import { forward } from "./live_events.js";
import { wellFormed } from "./outside_text.js";
import { libProxy } from "./proxy.js";
import { SHOW_EVENTS } from "./vocabularies.js";

const FIRST_PAUSE_MS = 1000;
const LONGEST_PAUSE_MS = 30000;

// Each kind's keys, as the show reads them: {key, type, required}. Types:
// "text", "u32" (a whole number 0 to 4294967295, as the studio counts), "u64"
// (a whole number from 0), "flag".
const KEYS = new Map(SHOW_EVENTS.map(({ kind, keys }) => [kind, keys]));
// The largest whole number of each number type.
const LARGEST = { u32: 4294967295, u64: Number.MAX_SAFE_INTEGER };

export const NO_LIVE_EVENT = "live: a message that is no live event was refused";

// The live event a message holds, with only the keys of its kind and its
// texts well formed: {ev}, or {refused} with the log line that says why.
export function readLiveMessage(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch {
    return { refused: NO_LIVE_EVENT };
  }
  if (!value || typeof value !== "object" || Array.isArray(value) || !KEYS.has(value.kind))
    return { refused: NO_LIVE_EVENT };
  const ev = { kind: value.kind };
  for (const { key, type, required } of KEYS.get(value.kind)) {
    const item = value[key];
    if (!(key in value)) {
      if (required) return { refused: NO_LIVE_EVENT };
    } else if (type === "text" && typeof item === "string") {
      ev[key] = wellFormed(item);
    } else if (type === "flag" && typeof item === "boolean") {
      ev[key] = item;
    } else if (type in LARGEST && Number.isInteger(item)) {
      if (item < 0 || item > LARGEST[type])
        return { refused: `live: a ${value.kind} message was refused: its ${key} ${item} is out of range` };
      ev[key] = item;
    } else {
      return { refused: NO_LIVE_EVENT };
    }
  }
  return { ev };
}

// One connection at a time; status(state) hears "off", "connecting",
// "connected" and "waiting" (with the seconds until the next try), and the
// failure that made it wait.
export class LiveConnection {
  #address;
  #socket = null;
  #timer = null;
  #pause = FIRST_PAUSE_MS;
  #wanted = false;
  #handle = null;
  #listeners = new Set();
  state = { state: "off" };

  // address(handle) gives the socket's details ({url, uniqueId}); the web
  // service's `live_connect` unless another source is given.
  constructor({ address = (handle) => libProxy.liveConnect(handle) } = {}) {
    this.#address = address;
  }

  watch(listener) {
    this.#listeners.add(listener);
    listener(this.state);
    return () => this.#listeners.delete(listener);
  }

  #tell(state) {
    this.state = state;
    for (const listener of this.#listeners) listener(state);
  }

  // handle: a TikTok handle, or null for the account's own.
  async connect(handle) {
    this.disconnect();
    this.#wanted = true;
    this.#handle = handle;
    this.#pause = FIRST_PAUSE_MS;
    await this.#open(true);
  }

  disconnect() {
    this.#wanted = false;
    clearTimeout(this.#timer);
    const socket = this.#socket;
    this.#socket = null;
    socket?.close();
    this.#tell({ state: "off" });
  }

  // The first try's failure goes back to whoever asked; later ones wait and try again.
  async #open(first) {
    this.#tell({ state: "connecting", handle: this.#handle });
    let details;
    try {
      details = await this.#address(this.#handle);
    } catch (failure) {
      if (first) {
        this.#wanted = false;
        this.#tell({ state: "off", failure });
        throw failure;
      }
      return this.#again(failure);
    }
    if (!this.#wanted) return;
    const socket = new WebSocket(details.url);
    this.#socket = socket;
    socket.onopen = () => {
      this.#pause = FIRST_PAUSE_MS;
      this.#tell({ state: "connected", handle: details.uniqueId });
    };
    socket.onmessage = ({ data }) => {
      const { ev, refused } = typeof data === "string" ? readLiveMessage(data) : { refused: NO_LIVE_EVENT };
      if (ev) forward(ev, "live");
      else libProxy.log(refused).catch(() => {});
    };
    socket.onclose = () => {
      if (this.#socket !== socket) return;
      this.#socket = null;
      if (this.#wanted) this.#again(null);
    };
  }

  #again(failure) {
    const pause = this.#pause;
    this.#pause = Math.min(this.#pause * 2, LONGEST_PAUSE_MS);
    this.#tell({ state: "waiting", seconds: Math.round(pause / 1000), failure });
    this.#timer = setTimeout(() => {
      if (this.#wanted) this.#open(false);
    }, pause);
  }
}

// The main window's one connection, kept while the page lives.
export const liveConnection = new LiveConnection();
