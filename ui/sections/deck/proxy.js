// The commands and events of the Stream Deck section: its pages reach the
// studio only through these. Each function gives the command's answer (a
// promise) or, for an event, the function that stops listening. The layout
// itself is sent by the shared keypad library (lib/deck_layout.js). A unit
// test stands a fake in with `Object.assign(deckProxy, fakes)`.
import { call, on } from "../../lib/bridge.js";

export const deckProxy = {
  /** Gives the keypad's state {connected, model, otherApp, …}. */
  status: () => call("deck_status"),
  /** `fn(status)` when the keypad's state changes. */
  onStatus: (fn) => on("deck://status", fn),
  /** `fn(page)` when the keypad's own page keys change its page. */
  onPage: (fn) => on("deck://page", fn),
  /** Closes the other program that holds the keypad. */
  closeOtherApp: () => call("deck_close_other_app"),
  /** Gives every trigger item [{id, label, group, …}]. */
  triggers: () => call("trigger_list"),
  /** `id` of a trigger item: fires it; gives whether it fired. */
  fireTrigger: (id) => call("trigger_fire", { id }),
  /** `fn()` when the trigger items change. */
  onTriggersChanged: (fn) => on("trigger://changed", fn),
};
