// The camera sources: which one is live, which one the controls below edit,
// its webcam, and adding, renaming and removing sources.
import { act, askText, button, chooser, confirmDialog, group, h, inlineNote, listView, outside } from "../../components/index.js";
import { setupProxy } from "./proxy.js";
import { sourceLabel } from "../../lib/words.js";

// A source without a webcam of its own shows the first webcam the studio finds.
const ANY_WEBCAM = "First webcam found";
// The studio keeps this many characters of a source's name.
const NAME_LIMIT = 40;

export function sourcesPart(setup) {
  const note = inlineNote({ id: "sources-note" });
  const list = listView("Camera sources", { id: "source-list", empty: "No camera source yet." });
  const camera = chooser("Webcam of this source", {
    id: "source-camera",
    onchange: (id) => act(camera.select, cameraNote, () => setupProxy.selectCamera(id || null, setup.editing())),
  });
  const cameraNote = inlineNote({ id: "source-camera-note" });
  const add = button("Add source", { id: "source-add", label: "Add a camera source" });
  add.addEventListener("click", () => act(add, note, () => setupProxy.addSource()));

  function row(source, index, state) {
    const live = source.id === state.live;
    const editing = source.id === setup.editing();
    const name = sourceLabel(source, index);
    const edit = button(name, { label: `Edit ${name}` });
    edit.classList.add("source-name");
    edit.setAttribute("aria-pressed", String(editing));
    edit.addEventListener("click", () => setup.edit(source.id));
    const goLive = button(live ? "Live" : "Go live", { label: `Put ${name} on air` });
    goLive.disabled = live;
    goLive.addEventListener("click", () => act(goLive, note, () => setupProxy.sourceLive(source.id)));
    const rename = button("Rename", { label: `Rename ${name}` });
    rename.addEventListener("click", async () => {
      const next = await askText("Rename source", "Name", source.name ?? "", "Save", { limit: NAME_LIMIT });
      if (next !== null) act(rename, note, () => setupProxy.renameSource(source.id, next));
    });
    const forget = button("Remove", { kind: "danger", label: `Remove ${name}` });
    forget.addEventListener("click", async () => {
      if (await confirmDialog("Remove source", ["Remove ", outside(name), " from your camera sources?"], "Remove"))
        act(forget, note, () => setupProxy.forgetSource(source.id));
    });
    return h("div", { class: "source-row", "data-source": source.id, "data-live": String(live) },
      edit, live ? h("span", { class: "badge badge-live" }, "On air") : null,
      h("span", { class: "muted source-camera" }, source.id.startsWith("scene:") ? "Scene" : source.camera_name ?? ANY_WEBCAM),
      h("span", { class: "spacer" }), goLive, rename, forget);
  }

  // What the rows showed when they were last made. A set-up state comes after
  // every change of a source, its framing or its webcam too: rows made again
  // for one that changed nothing they show would replace a button between its
  // press and its release, and the click would be lost.
  let shown = "";

  return {
    element: group("Sources", list.element, h("div", { class: "row" }, add), note.element, camera.element, cameraNote.element),
    update(state) {
      const named = state.sources.map((each) => [each.id, each.name, each.camera_name]);
      const rows = JSON.stringify([named, state.live, setup.editing()]);
      if (rows !== shown) {
        shown = rows;
        list.show(state.sources, (source, index) => row(source, index, state));
      }
      const source = state.sources.find((each) => each.id === setup.editing());
      const cameras = [{ value: "", label: ANY_WEBCAM }, ...state.cameras.map((c) => ({ value: c.id, label: c.name }))];
      // A saved webcam that is unplugged now stays shown as what the source has.
      if (source?.camera && !state.cameras.some((c) => c.id === source.camera))
        cameras.push({ value: source.camera, label: `${source.camera_name ?? source.camera} (not connected)` });
      camera.setOptions(cameras, source?.camera ?? "");
    },
  };
}
