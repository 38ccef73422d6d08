// How the output changes over when another scene (or a camera after a
// scene) goes on air, unless a stage rule asks for its own: the kind and
// its length, stored as they are chosen.
import { act, chooser, group, h, inlineNote } from "../../components/index.js";
import { TRANSITIONS } from "../../lib/vocabularies.js";
import { scenesProxy } from "./proxy.js";

const LONGEST_MS = 3000;

export function transitionPart() {
  const note = inlineNote({ id: "transition-note" });
  const kind = chooser("Change over with", { id: "transition-kind", options: TRANSITIONS, onchange: () => store() });
  const ms = h("input", { type: "number", id: "transition-ms", min: "0", max: String(LONGEST_MS), step: "50", "aria-label": "Length in milliseconds" });
  ms.addEventListener("change", () => store());

  function show(transition) {
    kind.set(transition.kind);
    ms.value = String(transition.ms);
  }

  function store() {
    const length = Math.round(Number(ms.value));
    if (ms.value.trim() === "" || !Number.isFinite(length) || length < 0) return note.error("The length must be a number of milliseconds.");
    const transition = { kind: kind.select.value, ms: Math.min(length, LONGEST_MS) };
    act(kind.select, note, async () => {
      await scenesProxy.setTransition(transition);
      show(await scenesProxy.transition());
      note.info("Kept.");
    });
  }

  return {
    element: group("Switching scenes",
      h("div", { class: "row" }, kind.element,
        h("div", { class: "field field-number" }, h("label", { for: "transition-ms" }, "Length (ms)"), ms)),
      note.element),
    load: () => scenesProxy.transition().then(show, (failure) => note.error(failure)),
  };
}
