// The green key of the edited source: on or off, the colour it removes
// (picked by the studio, or chosen here) and how strongly and softly.
import { act, colorField, group, h, inlineNote, slider, toggle } from "../../components/index.js";
import { call } from "../../lib/bridge.js";
import { latest } from "../../lib/latest.js";
import { colorOf, hexOf } from "../../lib/look.js";

export function greenPart(setup) {
  const note = inlineNote({ id: "green-note" });
  let green = {};
  const send = (save) => call("setup_green", { green, save, source: setup.editing() });
  const preview = latest(() => send(false));
  const commit = () => act(null, note, () => send(true));
  const set = (change) => {
    Object.assign(green, change);
    commit();
  };

  const on = toggle("Green key", { id: "green-on", onchange: (value) => set({ on: value }) });
  const auto = toggle("Pick the colour by itself", { id: "green-auto", onchange: (value) => {
    set({ color: value ? null : colorOf(color.input.value) });
    color.input.disabled = value;
  } });
  const color = colorField("Key colour", { id: "green-color", onchange: (hex) => set({ color: colorOf(hex) }) });
  const level = (key, label) => slider(label, {
    id: `green-${key}`, min: -100, max: 100,
    oninput: (value) => {
      green[key] = value;
      preview();
    },
    onchange: (value) => set({ [key]: value }),
  });
  const strength = level("strength", "Key strength");
  const softness = level("softness", "Edge softness");

  return {
    element: group("Green screen", h("div", { class: "row" }, on.element, auto.element, color.element),
      strength.element, softness.element, note.element),
    update(source) {
      green = { ...(source?.look?.green ?? {}) };
      on.set(green.on);
      auto.set(green.color === null || green.color === undefined);
      color.set(hexOf(green.color));
      color.input.disabled = auto.input.checked;
      strength.set(green.strength ?? 0);
      softness.set(green.softness ?? 0);
    },
  };
}
