// The commands and events of the cameras window: its wall reaches the studio
// only through these. A unit test stands a fake in with
// `Object.assign(camerasProxy, fakes)`.
import { call, on } from "../lib/bridge.js";
import { pollFrames } from "../lib/poll.js";

export const camerasProxy = {
  /** Gives the set-up's state {sources, status, …}. */
  setupState: () => call("setup_state"),
  /** `fn()` when the sources change. */
  onSources: (fn) => on("setup://sources", fn),
  /** `fn(status)` when the webcam's state changes. */
  onCamera: (fn) => on("setup://camera", fn),
  /** `options` of pollFrames: the wall's tile strips; gives the stop function. */
  wallTiles: (options) => pollFrames("wall_tiles", options),
};
