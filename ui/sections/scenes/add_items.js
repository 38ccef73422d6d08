// Adding items to the scene being edited: a camera, text or live widget
// from the list; a picture, GIF or video from a file, stored by the studio
// first (with how much of it is read); a screen or a window picked by its picture.
import { act, button, chooser, fill, group, h, inlineNote, progressBar } from "../../components/index.js";
import { scenesProxy } from "./proxy.js";
import { KINDS, mediaKind, PLAIN_KINDS } from "./kinds.js";

// The studio reads only the name's extension; a name it cannot take in a
// header (letters outside ASCII) keeps its extension.
const headerName = (name) => name.replace(/[^\x20-\x7e]/g, "_");

// The file's bytes, read with how far it has got (in percent). They go to
// the studio as bytes: the page's bridge cannot send a file as it is.
function readFile(file, onProgress) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.addEventListener("progress", (event) => {
      if (event.lengthComputable && event.total) onProgress(Math.round((event.loaded * 100) / event.total));
    });
    reader.addEventListener("load", () => resolve(reader.result));
    reader.addEventListener("error", () => reject(`${file.name} could not be read.`));
    reader.readAsArrayBuffer(file);
  });
}

// add(kind, props) adds an item to the scene being edited.
export function addItemsPart(add) {
  const kind = chooser("Kind", { id: "scene-add-kind",
    options: PLAIN_KINDS.map((value) => ({ value, label: KINDS[value].label })), value: "camera" });
  const addPlain = button("Add item", { id: "scene-add" });
  addPlain.addEventListener("click", () => add(kind.select.value, {}));

  const mediaNote = inlineNote({ id: "scene-media-note" });
  const progress = progressBar("Adding the file", { id: "scene-media-progress" });
  const file = h("input", { type: "file", id: "scene-media-file", "aria-label": "Picture, GIF or video file" });
  file.addEventListener("change", () => {
    const chosen = file.files[0];
    if (!chosen) return;
    act(file, mediaNote, async () => {
      progress.set(0);
      try {
        const bytes = await readFile(chosen, (percent) => progress.set(percent));
        // The studio's storing reports no steps.
        progress.busy();
        const path = await scenesProxy.addMedia(bytes, headerName(chosen.name));
        add(mediaKind(chosen.name), { path });
        mediaNote.info(`${chosen.name} added.`);
      } finally {
        progress.set(null);
        file.value = "";
      }
    });
  });

  const captureNote = inlineNote({ id: "scene-capture-note" });
  const captures = h("ul", { id: "scene-capture-list", class: "scene-captures", "aria-label": "Screens and windows to add", hidden: true });
  // kind: "screen" (list_displays) or "window" (list_windows).
  const pick = (control, captureKind) => act(control, captureNote, async () => {
    const screen = captureKind === "screen";
    const found = await (screen ? scenesProxy.displays() : scenesProxy.windows());
    captures.hidden = false;
    if (!found.length) return fill(captures, h("li", { class: "list-empty" }, screen ? "No screen found." : "No window to show."));
    fill(captures, found.map((entry) => {
      const name = screen ? `${entry.name} (${entry.w} × ${entry.h})` : entry.app ? `${entry.title} — ${entry.app}` : entry.title;
      const choose = button("Add", { label: `Add ${name}` });
      choose.addEventListener("click", () => {
        add(captureKind, { [screen ? "display" : "window"]: entry.id });
        captures.hidden = true;
      });
      return h("li", { class: "scene-capture", "data-capture": entry.id },
        entry.thumb ? h("img", { src: entry.thumb, alt: `Picture of ${name}` }) : h("div", { class: "scene-capture-none" }, "No picture"),
        h("span", {}, name), choose);
    }));
  });
  const screen = button("Add a screen", { id: "scene-add-screen" });
  screen.addEventListener("click", () => pick(screen, "screen"));
  const window_ = button("Add a window", { id: "scene-add-window" });
  window_.addEventListener("click", () => pick(window_, "window"));

  return {
    element: group("Add to the scene",
      h("div", { class: "row" }, kind.element, addPlain),
      h("div", { class: "field" }, h("label", { for: "scene-media-file" }, "Add a picture, GIF or video"), file),
      progress.element, mediaNote.element,
      h("div", { class: "row" }, screen, window_), captures, captureNote.element),
  };
}
