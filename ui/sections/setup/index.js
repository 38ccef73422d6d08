// Camera set-up: the source bar, the sources, the look, green key and framing
// of the source being edited, the camera output, its microphone and stills of
// it, and the studio's camera device. The state comes from `setup_state` and
// again after every "setup://sources".
import { h, inlineNote } from "../../components/index.js";
import { Cleanup } from "../../lib/bridge.js";
import { setupProxy } from "./proxy.js";
import { mountOutput } from "../../frame/output.js";
import { devicePart } from "./device.js";
import { framingPart } from "./framing.js";
import { greenPart } from "./green.js";
import { liveZovuzoPart } from "./live_zovuzo.js";
import { lookPart } from "./look.js";
import { micPart } from "./mic.js";
import { outputPart } from "./output.js";
import { sourceBar } from "./source_bar.js";
import { sourcesPart } from "./sources.js";
import { stillPart } from "./still.js";

export function mount(body, context) {
  const cleanup = new Cleanup();
  const note = inlineNote({ id: "setup-note" });
  let state = null;
  let editing = null;

  const setup = {
    editing: () => editing,
    // Edits another source; the studio keeps that source's camera running
    // so its look can be seen while it is not live.
    edit(id) {
      editing = id;
      setupProxy.viewing(id).catch(() => {});
      showAll();
    },
  };
  const sources = sourcesPart(setup);
  const look = lookPart(setup);
  const green = greenPart(setup);
  const framing = framingPart(setup);
  const output = outputPart();
  const mic = micPart();
  const still = stillPart();
  const device = devicePart(cleanup);
  const liveZovuzo = liveZovuzoPart(cleanup);
  const bar = sourceBar(cleanup);

  const columns = h("div", { class: "setup-columns" },
    h("div", { class: "stack" }, sources.element, output.element, mic.element, still.element, device.element),
    h("div", { class: "stack" }, look.element, green.element, framing.element, liveZovuzo.element));
  body.append(note.element, bar.element, columns);
  // A set-up window of its own shows the output beside its controls.
  if (context.popped) {
    const pane = h("div", { class: "setup-output" });
    columns.prepend(pane);
    cleanup.add(mountOutput(pane, { label: "Camera output preview" }));
  }

  function showAll() {
    if (!state) return;
    if (!state.sources.some((source) => source.id === editing)) editing = state.live;
    const source = state.sources.find((each) => each.id === editing);
    bar.update(state);
    sources.update(state);
    output.update(state);
    mic.update(state);
    look.update(source);
    green.update(source);
    framing.update(source, state);
    body.dataset.editing = editing ?? "";
  }

  async function reload() {
    try {
      state = await setupProxy.state();
      note.clear();
      showAll();
    } catch (failure) {
      // The studio answers so while its player is still starting.
      note.error(failure);
      const retry = setTimeout(reload, 1500);
      cleanup.add(() => clearTimeout(retry));
    }
  }

  cleanup.hear(setupProxy.onSources, reload);
  cleanup.hear(setupProxy.onCamera, (status) => output.status(status));
  cleanup.add(() => setupProxy.viewing(null).catch(() => {}));
  reload();
  return () => cleanup.run();
}
