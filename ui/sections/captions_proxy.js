// The commands and events of the Captions section (captions.js): the page
// reaches the studio only through these. Each function gives the command's
// answer (a promise) or, for an event, the function that stops listening.
// A unit test stands a fake in with `Object.assign(captionsProxy, fakes)`.
import { call, on } from "../lib/bridge.js";

export const captionsProxy = {
  /** Gives the captions' state {on, translate, language}. */
  settings: () => call("captions_settings"),
  /** `change` {translate?, language?}: the captions' settings; gives the state. */
  set: (change) => call("captions_set", change),
  /** `mic`: starts captions from that microphone; gives the state. */
  start: (mic) => call("captions_start", { mic }),
  /** Stops captions; gives the state. */
  stop: () => call("captions_stop"),
  /** `fn(state)` when the captions' state changes. */
  onState: (fn) => on("captions://state", fn),
  /** Gives the microphones {mics, phone_mic}. */
  mics: () => call("mic_list"),
};
