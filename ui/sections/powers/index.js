// Powers: the board of gift powers with the power focus and the service's
// sample powers, the stage rules that fire them, the triggers that keys
// fire, and the battle deck powers can be brought in from.
import { h } from "../../components/index.js";
import { call, Cleanup } from "../../lib/bridge.js";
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

  const loadPowers = () => call("power_list").then(rules.setPowers, () => {});
  cleanup.listen("power://list", () => {
    board.listChanged();
    loadPowers();
  });
  cleanup.listen("power://state", board.state);
  cleanup.listen("trigger://changed", triggers.load);
  cleanup.listen("trigger://fired", triggers.fired);
  triggers.load();
  board.load();
  // Samples the service added since the studio started join the list.
  offerSamplePowers().catch(() => {});
  rules.load();
  loadPowers();
  call("power_live").then((live) => board.state(live && { ...live, playing: true }), () => {});
  return () => cleanup.run();
}
