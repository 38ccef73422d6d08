// Live captions: what the streamer says, written on the stream and, when
// asked, translated. The choices are kept by the studio; starting needs a
// microphone and an account with captions on, and a refusal is shown in the
// studio's words.
import { act, button, chooser, group, h, inlineNote, toggle } from "../components/index.js";
import { Cleanup } from "../lib/bridge.js";
import { CAPTION_LANGUAGES } from "../lib/vocabularies.js";
import { captionsProxy } from "./captions_proxy.js";

export function mount(body) {
  const cleanup = new Cleanup();
  const note = inlineNote({ id: "captions-note" });
  const status = h("p", { id: "captions-status", role: "status" }, "…");
  const translate = toggle("Translate the captions", {
    id: "captions-translate",
    onchange: (value) => act(translate.input, note, async () => show(await captionsProxy.set({ translate: value }))),
  });
  const language = chooser("Into", {
    id: "captions-language", options: CAPTION_LANGUAGES,
    onchange: (value) => act(language.select, note, async () => show(await captionsProxy.set({ language: value }))),
  });
  const mic = chooser("Microphone", { id: "captions-mic" });
  const start = button("Start captions", { id: "captions-start", kind: "primary" });
  const stop = button("Stop captions", { id: "captions-stop" });
  start.addEventListener("click", () => act(start, note, async () => show(await captionsProxy.start(mic.select.value))));
  stop.addEventListener("click", () => act(stop, note, async () => show(await captionsProxy.stop())));

  function show(state) {
    translate.set(state.translate);
    language.set(state.language);
    language.select.disabled = !state.translate;
    status.textContent = state.on ? "Captions are on." : "Captions are off.";
    start.hidden = state.on;
    stop.hidden = !state.on;
  }

  body.append(group("Captions", status, h("div", { class: "row" }, mic.element, start, stop)),
    group("Translation", translate.element, language.element), note.element);
  cleanup.hear(captionsProxy.onState, show);
  captionsProxy.settings().then(show, (failure) => note.error(failure));
  captionsProxy.mics().then((list) => {
    const mics = list.mics.map((entry) => ({ value: entry.id, label: entry.is_default ? `${entry.name} (default)` : entry.name }));
    if (list.phone_mic) mics.push({ value: "phone", label: "The studio's microphone" });
    mic.setOptions(mics.length ? mics : [{ value: "", label: "No microphone found" }]);
  }, () => mic.setOptions([{ value: "", label: "No microphone found" }]));
  return () => cleanup.run();
}
