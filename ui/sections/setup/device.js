// The studio's own camera, the one streaming programs pick: its state, turning
// it on and off, and the set-up guide for this system in its own words.
import { act, button, fill, group, h, inlineNote } from "../../components/index.js";
import { Cleanup, failureText } from "../../lib/bridge.js";
import { setupProxy } from "./proxy.js";

export function devicePart(cleanup = new Cleanup()) {
  const note = inlineNote({ id: "device-note" });
  const state = h("p", { id: "device-state", role: "status" }, "…");
  const guideBox = h("div", { id: "device-guide", class: "guide" });
  let guide = null;
  let last = null;

  const show = (answer) => {
    last = answer;
    const text = guide?.states?.[answer?.state];
    state.textContent = answer?.error || text || (answer?.camera === "on" ? "The camera is on." : "The camera is off.");
    state.dataset.camera = answer?.camera ?? "off";
  };
  const run = (control, send) => act(control, note, async () => show(await send()));

  const turnOn = button("Turn on camera", { id: "device-on", kind: "primary" });
  turnOn.addEventListener("click", () => run(turnOn, setupProxy.studioCameraOn));
  const turnOff = button("Turn off camera", { id: "device-off" });
  turnOff.addEventListener("click", () => run(turnOff, setupProxy.studioCameraOff));
  // On this system the answer explains where access comes from instead of
  // opening a settings pane; it is shown as the note it is.
  const access = button("Webcam access", { id: "device-access" });
  access.addEventListener("click", async () => {
    note.clear();
    try {
      await setupProxy.cameraAccess();
    } catch (failure) {
      note.info(failureText(failure));
    }
  });
  const site = button("Open the online guide", { id: "device-site" });
  site.addEventListener("click", () => act(site, note, () => setupProxy.openGuide()));

  function showGuide(answer) {
    guide = answer;
    const steps = answer.steps?.[answer.family] ?? [];
    fill(guideBox,
      h("h3", {}, answer.title),
      h("p", { class: "muted" }, answer.intro),
      h("ol", { class: "guide-steps" }, steps.map((step) => h("li", {}, step))),
      h("ul", { class: "guide-after" }, (answer.after ?? []).map((line) => h("li", {}, line))));
    if (last) show(last);
  }

  cleanup.hear(setupProxy.onStudioCamera, show);
  setupProxy.studioCameraGuide().then(showGuide, (failure) => note.error(failure));
  setupProxy.studioCamera().then(show, (failure) => note.error(failure));

  return {
    element: group("The Zarnell Zovuzo camera", state, h("div", { class: "row" }, turnOn, turnOff, access, site), note.element, guideBox),
  };
}
