// The commands and events of the Rim light section (rim.js): the page
// reaches the studio only through these. Each function gives the command's
// answer (a promise) or, for an event, the function that stops listening.
// A unit test stands a fake in with `Object.assign(rimProxy, fakes)`.
import { call, on } from "../lib/bridge.js";

export const rimProxy = {
  /** Gives the rim light's state {settings, displays}. */
  state: () => call("rim_state"),
  /** `{settings, save}`: the light's settings, shown unsaved unless `save`. */
  set: (settings, save) => call("rim_set", { settings, save }),
  /** `fn({settings})` when the settings change elsewhere. */
  onSettings: (fn) => on("rim://settings", fn),
};
