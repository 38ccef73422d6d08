// The main window's status line: the webcam, the studio's camera device,
// the stage output and the signed-in account, kept current from events, and
// the beat effects switch.
import { act, button, h } from "../components/index.js";
import { accountText, onAccountChange } from "../lib/account.js";
import { Cleanup } from "../lib/bridge.js";
import { cameraStatusText, stageLinkText, stageOutputText } from "../lib/words.js";
import { beatSwitch } from "./beat_switch.js";
import { frameProxy } from "./proxy.js";

function item(id, label) {
  const value = h("span", { class: "status-value", id }, "…");
  return { element: h("span", { class: "status-item", id: `${id}-item`, "aria-label": label }, value), value };
}

// The device answer: {"camera": "on"|"off", "state", "error"}.
function deviceText(device) {
  if (!device) return "…";
  if (device.camera === "on") return "Studio camera on";
  if (device.state === "error" && device.error) return `Studio camera: ${device.error}`;
  return "Studio camera off";
}

export function mountStatusLine(root) {
  const cleanup = new Cleanup();
  const webcam = item("status-webcam", "Webcam");
  const device = item("status-device", "Studio camera");
  const stage = item("status-stage", "Stage");
  const account = item("status-account", "Account");
  const link = item("status-link", "Stage link");
  const cameras = button("Cameras", { id: "open-cameras", label: "Open the cameras window" });
  cameras.addEventListener("click", () => act(cameras, null, () => frameProxy.openCameras()));
  const element = h("header", { class: "status-line", role: "status", "aria-label": "Studio status" },
    h("strong", { class: "brand" }, "Zarnell Zovuzo"), webcam.element, device.element, stage.element, link.element, account.element,
    h("span", { class: "spacer" }), beatSwitch(cleanup), cameras);
  root.append(element);

  const show = (target, text, state) => {
    target.value.textContent = text;
    target.value.title = text;
    target.element.dataset.state = state ?? "";
  };
  const showWebcam = (status) => show(webcam, cameraStatusText(status), status?.state);
  const showDevice = (answer) => show(device, deviceText(answer), answer?.camera);
  const showStage = (snapshot) => show(stage, stageOutputText(snapshot?.output), snapshot?.output?.running ? "on" : "off");
  const showAccount = (status) => show(account, accountText(status), status?.signedIn ? "on" : "off");
  const showLink = (status) => show(link, stageLinkText(status), status?.state === "connected" ? "on" : status?.state);

  cleanup.hear(frameProxy.onCamera, showWebcam);
  cleanup.hear(frameProxy.onStudioCamera, showDevice);
  cleanup.hear(frameProxy.onStage, showStage);
  // Signing in or out on this window's pages; the studio sends no event for it.
  cleanup.add(onAccountChange(showAccount));
  // A pop-out window may have signed in meanwhile: read it again on coming back.
  const reread = () => frameProxy.account().then(showAccount, () => {});
  window.addEventListener("focus", reread);
  cleanup.add(() => window.removeEventListener("focus", reread));
  cleanup.hear(frameProxy.onStageLink, showLink);

  // What each part says now; a part still starting answers later through its event.
  frameProxy.setupState().then((state) => showWebcam(state.status), () => show(webcam, "Camera off"));
  frameProxy.studioCamera().then(showDevice, () => show(device, "Studio camera unknown"));
  frameProxy.stageState().then(showStage, () => show(stage, "Stage off"));
  frameProxy.stageLink().then(showLink, () => show(link, stageLinkText(null)));
  frameProxy.account().then(showAccount, () => show(account, "Not signed in", "off"));

  return () => {
    cleanup.run();
    element.remove();
  };
}
