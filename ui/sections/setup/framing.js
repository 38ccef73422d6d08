// Framing of the edited source (follow the person: zoom, speed, headroom)
// and the background blur of the whole output.
import { act, group, h, inlineNote, slider, toggle } from "../../components/index.js";
import { sourceEdit } from "./edit.js";
import { setupProxy } from "./proxy.js";

const FOLLOW_LEVELS = [
  ["zoom", "Follow zoom", 25, 60],
  ["speed", "Follow speed", 0, 100],
  ["headroom", "Headroom", 0, 30],
];
const DEFAULT_FOLLOW = { on: false, zoom: 42, speed: 50, headroom: 12 };

export function framingPart(setup) {
  const note = inlineNote({ id: "framing-note" });
  const edit = sourceEdit(setupProxy.setFollow, setup, note, { ...DEFAULT_FOLLOW });

  const on = toggle("Follow me (auto-framing)", { id: "follow-on", onchange: edit.sets((value) => (edit.value.on = value)) });
  const levels = FOLLOW_LEVELS.map(([key, label, min, max]) => [key, slider(label, {
    id: `follow-${key}`, min, max, ...edit.moves((value) => (edit.value[key] = value)),
  })]);
  const blur = toggle("Blur the background", { id: "blur-on", onchange: (value) =>
    act(blur.input, note, () => setupProxy.setBlur(value)) });

  return {
    element: group("Framing and blur", h("div", { class: "row" }, on.element, blur.element),
      ...levels.map(([, control]) => control.element), note.element),
    update(source, state) {
      edit.value = { ...DEFAULT_FOLLOW, ...(source?.follow ?? {}) };
      on.set(edit.value.on);
      for (const [key, control] of levels) control.set(edit.value[key]);
      blur.set(state.blur?.on);
    },
  };
}
