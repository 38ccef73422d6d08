// The commands and events of the Powers section (the board, focus, triggers,
// stage rules, the battle deck's import): its pages reach the studio only
// through these. Each function gives the command's answer (a promise) or,
// for an event, the function that stops listening. A unit test stands a fake
// in with `Object.assign(powersProxy, fakes)`.
import { call, on } from "../../lib/bridge.js";

export const powersProxy = {
  /** Gives the powers [{id, name, kind, …}]. */
  powers: () => call("power_list"),
  /** `powers`: the whole list, stored; gives it as stored. */
  savePowers: (powers) => call("power_save", { powers }),
  /** Gives the card designs [{id, name}]. */
  designs: () => call("power_designs"),
  /** `design`: a card's picture. */
  card: (design) => call("power_card", { design }),
  /** `id`: puts the power on camera. */
  fire: (id) => call("power_fire", { id }),
  /** Takes the power on camera off. */
  stop: () => call("power_stop"),
  /** Gives the power on camera, or null. */
  live: () => call("power_live"),
  /** Gives whether power focus is on. */
  focus: () => call("power_focus_get"),
  /** `on`: power focus. */
  setFocus: (on) => call("power_focus_set", { on }),
  /** `fn()` when the list of powers changed. */
  onPowers: (fn) => on("power://list", fn),
  /** `fn(state)` when the power on camera changes. */
  onPowerState: (fn) => on("power://state", fn),

  /** Gives every trigger item [{id, label, group, …}]. */
  triggers: () => call("trigger_list"),
  /** `id` of a trigger item: fires it. */
  fireTrigger: (id) => call("trigger_fire", { id }),
  /** `fn()` when the trigger items change. */
  onTriggersChanged: (fn) => on("trigger://changed", fn),
  /** `fn({id})` when a trigger item fired. */
  onTriggerFired: (fn) => on("trigger://fired", fn),

  /** Gives the stage rules. */
  rules: () => call("stage_rules_get"),
  /** `rules`: stores them. */
  setRules: (rules) => call("stage_rules_set", { rules }),
  /** Gives the scenes [{id, name, …}]. */
  scenes: () => call("scenes_load"),
  /** `{cue, at}`: sends a cue to the linked Stage machine. */
  sendCue: (cue, at) => call("stage_link_send", { cue, at }),
  /** `fn(ack)` when the Stage machine answers a cue. */
  onCueAnswered: (fn) => on("stage-link://ack", fn),
  /** `fn(catalog)` when the Stage machine sends its catalogue. */
  onStageCatalog: (fn) => on("stage-link://catalog", fn),

  /** Gives what a battle deck on this computer holds. */
  battlesFound: () => call("battles_found"),
  /** Imports the next step of the battle deck; gives it. */
  battlesImport: () => call("battles_import"),
};
