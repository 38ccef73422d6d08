// Framing of the edited source (follow the person: zoom, speed, headroom)
// and the background blur of the whole output.
import { act, group, h, inlineNote, slider, toggle } from "../../components/index.js";
import { call } from "../../lib/bridge.js";
import { latest } from "../../lib/latest.js";

const FOLLOW_LEVELS = [
  ["zoom", "Follow zoom", 25, 60],
  ["speed", "Follow speed", 0, 100],
  ["headroom", "Headroom", 0, 30],
];

export function framingPart(setup) {
  const note = inlineNote({ id: "framing-note" });
  let follow = { on: false, zoom: 42, speed: 50, headroom: 12 };
  const send = (save) => call("setup_follow", { follow, save, source: setup.editing() });
  const preview = latest(() => send(false));
  const commit = () => act(null, note, () => send(true));

  const on = toggle("Follow me (auto-framing)", { id: "follow-on", onchange: (value) => {
    follow.on = value;
    commit();
  } });
  const levels = FOLLOW_LEVELS.map(([key, label, min, max]) => [key, slider(label, {
    id: `follow-${key}`, min, max,
    oninput: (value) => {
      follow[key] = value;
      preview();
    },
    onchange: (value) => {
      follow[key] = value;
      commit();
    },
  })]);
  const blur = toggle("Blur the background", { id: "blur-on", onchange: (value) =>
    act(blur.input, note, () => call("setup_blur", { blur: { on: value } })) });

  return {
    element: group("Framing and blur", h("div", { class: "row" }, on.element, blur.element),
      ...levels.map(([, control]) => control.element), note.element),
    update(source, state) {
      follow = { ...follow, ...(source?.follow ?? {}) };
      on.set(follow.on);
      for (const [key, control] of levels) control.set(follow[key]);
      blur.set(state.blur?.on);
    },
  };
}
