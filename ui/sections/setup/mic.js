// The microphone that goes with the camera: one of this computer's inputs,
// the studio's own microphone (which carries a phone's voice), or whichever
// input the system makes its default.
import { act, chooser, group, h, inlineNote } from "../../components/index.js";
import { setupProxy } from "./proxy.js";

const DEFAULT = "";
const OURS = "phone";

export function micPart() {
  const note = inlineNote({ id: "mic-note" });
  const using = h("p", { id: "mic-using", role: "status" }, "…");
  const mic = chooser("Microphone", {
    id: "setup-mic",
    onchange: (value) => act(mic.select, note, async () => {
      await setupProxy.setMic(value === DEFAULT ? null : value);
      // The studio names what it stored; the set-up state says it.
      const state = await setupProxy.state();
      show(state);
    }),
  });
  let inputs = null;
  let last = null;

  function show(state) {
    last = state;
    if (!inputs) return;
    const saved = state.mic_saved ? state.mic : DEFAULT;
    const options = [{ value: DEFAULT, label: "The system's default microphone" },
      ...inputs.mics.map((entry) => ({ value: entry.id, label: entry.is_default ? `${entry.name} (default)` : entry.name })),
      { value: OURS, label: inputs.phone_mic ? "The studio's microphone" : "The studio's microphone (not installed)" }];
    // A microphone chosen before and unplugged since stays shown as chosen.
    if (!options.some((option) => option.value.toLowerCase() === saved.toLowerCase()))
      options.push({ value: saved, label: `${state.mic_name ?? saved} (not connected)` });
    mic.setOptions(options, options.find((option) => option.value.toLowerCase() === saved.toLowerCase()).value);
    using.textContent = state.mic_name ? `Using ${state.mic_name}.` : "No microphone found.";
  }

  setupProxy.mics().then((list) => {
    inputs = list;
    if (last) show(last);
  }, (failure) => {
    inputs = { mics: [], phone_mic: false };
    note.error(failure);
    if (last) show(last);
  });

  return {
    element: group("Microphone", mic.element, using, note.element),
    update: show,
  };
}
