// The streamer's nickname on the stage display: its text, 3-D or flat, the
// glitch, its size and the shield clip shown in its place. The stage shows
// no nickname while its text is empty, so the field says so.
import { button, chooser, clipTitle, group, h, inlineNote, slider, textField, toggle } from "../../components/index.js";
import { monitorProxy } from "./proxy.js";
import { latest } from "../../lib/latest.js";
import { NICKNAME_STYLES } from "../../lib/vocabularies.js";

const NO_SHIELD = { value: "", label: "No shield" };
// As many characters as the stage keeps.
const MAX_TEXT = 40;

// `setNickname(control, note, patch)` saves a patch of "monitor"."nickname".
export function nicknamePart(setNickname) {
  const note = inlineNote({ id: "nickname-note" });
  const text = textField("Nickname", { id: "nickname-text", placeholder: "Your name on the stage", onenter: () => saveText() });
  text.input.maxLength = MAX_TEXT;
  const save = button("Show this name", { id: "nickname-save" });
  // What is being typed stays until it is saved, whatever the studio reports meanwhile.
  let typing = false;
  text.input.addEventListener("input", () => (typing = true));
  const saveText = () => {
    typing = false;
    return setNickname(save, note, { text: text.input.value.trim() });
  };
  save.addEventListener("click", saveText);
  const hint = h("p", { id: "nickname-hint", class: "muted", hidden: true }, "Type a name: the stage shows no nickname without one.");

  const shown = toggle("Show the nickname", { id: "nickname-show", onchange: (value) => setNickname(shown.input, note, { show: value }) });
  const style = chooser("Nickname style", { id: "nickname-style", options: NICKNAME_STYLES, onchange: (value) => setNickname(style.select, note, { style: value }) });
  const glitch = toggle("Glitch", { id: "nickname-glitch", onchange: (value) => setNickname(glitch.input, note, { glitch: value }) });
  // Tried on the stage while it moves, saved when let go.
  const tryPercent = latest((percent) => monitorProxy.previewMonitor({ nickname: { size: percent / 100 } }));
  const size = slider("Nickname size", { id: "nickname-size", min: 25, max: 300, step: 5, value: 100, unit: "%",
    oninput: tryPercent, onchange: (percent) => setNickname(size.input, note, { size: percent / 100 }) });

  const shield = chooser("Shield", { id: "nickname-shield", options: [NO_SHIELD], onchange: (id) => setNickname(shield.select, note, { shield: id }) });
  let shieldId = "";
  let clips = [];
  const showShields = () => {
    const options = [NO_SHIELD, ...clips.map((job) => ({ value: job.id, label: clipTitle(job) }))];
    if (shieldId && !clips.some((job) => job.id === shieldId)) options.push({ value: shieldId, label: shieldId });
    shield.setOptions(options, shieldId);
  };
  // The shield is one of the account's own finished clips; signed out, the
  // list stays empty and the choice already made is kept.
  const loadShields = () => monitorProxy.libraryJobs().then((page) => {
    clips = (page?.items ?? []).filter((job) => job.status === "ready");
    showShields();
  }, () => {});

  return {
    element: group("Nickname",
      h("div", { class: "row" }, text.element, save), hint,
      h("div", { class: "row" }, shown.element, style.element, glitch.element),
      size.element, shield.element, note.element),
    load: loadShields,
    update(nickname = {}) {
      if (!typing) text.input.value = nickname.text ?? "";
      hint.hidden = !!nickname.text;
      shown.set(nickname.show !== false);
      style.set(nickname.style ?? "3d");
      glitch.set(nickname.glitch);
      size.set(Math.round((nickname.size ?? 1) * 100));
      shieldId = nickname.shield ?? "";
      showShields();
    },
  };
}
