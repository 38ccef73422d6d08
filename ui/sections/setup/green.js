// The green key of the edited source: on or off, the colour it removes
// (picked by the studio, or chosen here) and how strongly and softly.
import { colorField, group, h, inlineNote, slider, toggle } from "../../components/index.js";
import { colorOf, hexOf } from "../../lib/look.js";
import { sourceEdit } from "./edit.js";
import { setupProxy } from "./proxy.js";

export function greenPart(setup) {
  const note = inlineNote({ id: "green-note" });
  const edit = sourceEdit(setupProxy.setGreen, setup, note, {});
  const green = () => edit.value;

  const on = toggle("Green key", { id: "green-on", onchange: edit.sets((value) => (green().on = value)) });
  const auto = toggle("Pick the colour by itself", { id: "green-auto", onchange: edit.sets((value) => {
    green().color = value ? null : colorOf(color.input.value);
    color.input.disabled = value;
  }) });
  const color = colorField("Key colour", { id: "green-color", onchange: edit.sets((hex) => (green().color = colorOf(hex))) });
  const level = (key, label) => slider(label, { id: `green-${key}`, min: -100, max: 100, ...edit.moves((value) => (green()[key] = value)) });
  const strength = level("strength", "Key strength");
  const softness = level("softness", "Edge softness");

  return {
    element: group("Green screen", h("div", { class: "row" }, on.element, auto.element, color.element),
      strength.element, softness.element, note.element),
    update(source) {
      // Every key of the record goes back, so the ones not shown here keep their values.
      edit.value = { ...(source?.look?.green ?? {}) };
      on.set(green().on);
      auto.set(green().color === null || green().color === undefined);
      color.set(hexOf(green().color));
      color.input.disabled = auto.input.checked;
      strength.set(green().strength ?? 0);
      softness.set(green().softness ?? 0);
    },
  };
}
