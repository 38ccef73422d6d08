// Powers: the board of gift powers with the power focus and the service's
// sample powers, the stage rules that fire them, the triggers that keys
// fire, and the battle deck powers can be brought in from.
import { h } from "../../components/index.js";
import { Cleanup } from "../../lib/bridge.js";
import { powersProxy } from "./proxy.js";
import { boardPart } from "./board.js";
import { deckImportPart } from "./deck_import.js";
import { focusPart } from "./focus.js";
import { offerSamplePowers } from "../../lib/sample_powers.js";
import { rulesPart } from "./rules.js";
import { triggersPart } from "./triggers.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const board = boardPart();
  const focus = focusPart();
  const rules = rulesPart();
  const deck = deckImportPart();
  const triggers = triggersPart();
  body.append(h("div", { class: "powers-columns" }, h("div", { class: "stack" }, board.element, focus.element, triggers.element),
    h("div", { class: "stack" }, rules.element, deck.element)));

  const loadPowers = () => powersProxy.powers().then(rules.setPowers, () => {});
  cleanup.hear(powersProxy.onPowers, () => {
    board.listChanged();
    loadPowers();
  });
  cleanup.hear(powersProxy.onPowerState, board.state);
  cleanup.hear(powersProxy.onTriggersChanged, triggers.load);
  cleanup.hear(powersProxy.onTriggerFired, triggers.fired);
  triggers.load();
  board.load();
  // Samples the service added since the studio started join the list.
  offerSamplePowers().catch(() => {});
  rules.load();
  loadPowers();
  powersProxy.live().then((live) => board.state(live && { ...live, playing: true }), () => {});
  return () => cleanup.run();
}
