// The camera output as a whole: on or off, what it shows (the camera, or
// clips only), and how the live webcam is doing.
import { act, chooser, group, h, inlineNote, toggle } from "../../components/index.js";
import { setupProxy } from "./proxy.js";
import { cameraStatusText } from "../../lib/words.js";
import { OUTPUT_MODES } from "../../lib/vocabularies.js";

export function outputPart() {
  const note = inlineNote({ id: "output-note" });
  const status = h("p", { id: "camera-status", class: "camera-status", role: "status" });
  const on = toggle("Camera output on", { id: "output-on", onchange: (value) =>
    act(on.input, note, () => setupProxy.setOutput(value)) });
  const mode = chooser("The output shows", { id: "output-mode", options: OUTPUT_MODES, onchange: (value) =>
    act(mode.select, note, () => setupProxy.setMode(value)) });

  return {
    element: group("Camera output", h("div", { class: "row" }, on.element, mode.element), status, note.element),
    update(state) {
      on.set(state.output);
      mode.set(state.mode);
      this.status(state.status);
    },
    status(camera) {
      status.textContent = cameraStatusText(camera);
      status.dataset.state = camera?.state ?? "off";
    },
  };
}
