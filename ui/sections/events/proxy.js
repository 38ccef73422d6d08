// The commands and events of the Live events section (the feed, the show's
// mode and switches, the practice show, the live connection): its pages
// reach the studio only through these. Each function gives the command's
// answer (a promise) or, for an event, the function that stops listening.
// A unit test stands a fake in with `Object.assign(eventsProxy, fakes)`.
import { call, on } from "../../lib/bridge.js";

export const eventsProxy = {
  /** `uniqueId`: whether that TikTok account is live now. */
  liveStatus: (uniqueId) => call("live_status", { uniqueId }),
  /** Gives the powers [{id, name, …}]. */
  powers: () => call("power_list"),
  /** `fn()` when the list of powers changed. */
  onPowers: (fn) => on("power://list", fn),
  /** `fn({id, playing, …})` when the power on camera changes. */
  onPowerState: (fn) => on("power://state", fn),
  /** Gives the show's mode. */
  mode: () => call("show_mode_get"),
  /** `mode`: the show's mode; gives it. */
  setMode: (mode) => call("show_mode_set", { mode }),
  /** `fn(mode)` when the show's mode changes. */
  onMode: (fn) => on("showmode://state", fn),
  /** Gives the show's switches. */
  switches: () => call("show_switches"),
  /** `{name, on}`: one of the show's switches; gives them all. */
  setSwitch: (name, on) => call("show_switch_set", { name, on }),
  /** `fn(switches)` when the show's switches change. */
  onSwitches: (fn) => on("show://switches", fn),
  /** Gives whether the practice show runs. */
  practice: () => call("show_demo", {}),
  /** `on`: the practice show; gives whether it runs. */
  setPractice: (on) => call("show_demo", { on }),
};
