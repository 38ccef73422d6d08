// The scene editor: the scene being edited (the draft) on its canvas with
// its items and what can be added. Every change goes to the studio as the
// draft, which the output shows while that scene is on air; "Save" stores
// it with the rest of the list and reads back what the studio kept. The
// draft ends when the editor closes; unsaved changes are asked about first.
import { act, button, confirmDialog, h, inlineNote } from "../../components/index.js";
import { decodeSizedFrame } from "../../lib/frames.js";
import { latest } from "../../lib/latest.js";
import { scenesProxy } from "./proxy.js";
import { sourceLabel } from "../../lib/words.js";
import { addItemsPart } from "./add_items.js";
import { sceneCanvas } from "./canvas.js";
import { moved } from "./geometry.js";
import { itemPanel } from "./item_panel.js";
import { newItem } from "./kinds.js";
import { freshItemId } from "./presets.js";

// The studio keeps at most this many items of a scene.
const MOST_ITEMS = 64;

// The choices of a camera item's source: the live camera, each camera
// source, and each camera no source has yet (chosen, it gets one).
async function sourceChoices() {
  const state = await scenesProxy.setupState();
  const cameras = state.sources.filter((source) => !source.id.startsWith("scene:"));
  return [
    { value: "", label: "The live camera" },
    ...cameras.map((source, index) => ({ value: source.id, label: sourceLabel(source, index) })),
    ...state.cameras.filter((camera) => !cameras.some((source) => source.camera === camera.id))
      .map((camera) => ({ value: `camera:${camera.id}`, label: `${camera.name} (becomes a camera source)` })),
  ];
}

// store.save(draft) stores the list with the draft in it and gives the
// scene as the studio kept it; store.closed() hears the editor close.
export function editorPart(store) {
  const note = inlineNote({ id: "scene-edit-note" });
  const saveNote = inlineNote({ id: "scene-save-note" });
  const previewNote = inlineNote({ id: "scene-preview-note" });
  const title = h("h2", { id: "scene-edit-title" });
  const unsaved = h("span", { id: "scene-unsaved", class: "muted", hidden: true }, "Not saved yet");
  const save = button("Save", { id: "scene-save", kind: "primary" });
  const close = button("Close", { id: "scene-close", label: "Close the scene editor" });
  let draft = null;
  let selected = -1;
  let dirty = false;
  let stopPictures = null;
  let pictures = 0;

  const sendDraft = latest(async (scene) => {
    try {
      await scenesProxy.preview(scene);
      previewNote.clear();
    } catch (failure) {
      previewNote.error(failure);
    }
  });

  const canvas = sceneCanvas({
    changed: (index, fields) => change(index, fields),
    chosen: (index) => choose(index),
    removed: (index) => remove(index),
  });
  const panel = itemPanel({
    choose: (index) => choose(index),
    change: (index, fields) => change(index, fields),
    order(index, step) {
      const id = draft.items[index].id;
      draft.items = moved(draft.items, index, step);
      selected = draft.items.findIndex((item) => item.id === id);
      edited();
    },
    remove: (index) => remove(index),
    source: (index, value) => act(null, note, async () => {
      const source = value.startsWith("camera:") ? await scenesProxy.addCameraSource(value.slice("camera:".length)) : value;
      const props = { ...draft.items[index].props, source };
      if (!source) delete props.source;
      panel.reset();
      change(index, { props });
    }),
    sources: () => sourceChoices().catch((failure) => (note.error(failure), [{ value: "", label: "The live camera" }])),
    worlds: () => scenesProxy.worlds().catch(() => []),
  });
  const adding = addItemsPart((kind, props) => {
    if (draft.items.length >= MOST_ITEMS) return note.error(`A scene holds at most ${MOST_ITEMS} items.`);
    draft.items.push(newItem(freshItemId(kind, draft.items), kind, props));
    selected = draft.items.length - 1;
    edited();
  });

  function render() {
    canvas.show(draft.items, selected);
    panel.show(draft.items, selected);
    unsaved.hidden = !dirty;
  }

  function edited() {
    dirty = true;
    render();
    sendDraft(draft);
  }

  function change(index, fields) {
    if (!draft.items[index]) return;
    draft.items[index] = { ...draft.items[index], ...fields };
    edited();
  }

  function choose(index) {
    selected = index;
    render();
  }

  function remove(index) {
    draft.items.splice(index, 1);
    selected = Math.min(selected, draft.items.length - 1);
    edited();
  }

  function showPictures() {
    stopPictures = scenesProxy.scenePictures({
      decode: async (buffer) => {
        const frame = decodeSizedFrame(buffer);
        if (!frame) return null;
        return { seq: frame.seq, picture: await createImageBitmap(new ImageData(frame.pixels, frame.width, frame.height)) };
      },
      show: ({ picture }) => {
        canvas.picture(picture);
        element.dataset.pictures = String(++pictures);
      },
    });
  }

  save.addEventListener("click", () => act(save, saveNote, async () => {
    const kept = await store.save(draft);
    draft = structuredClone(kept);
    dirty = false;
    panel.reset();
    selected = Math.min(selected, draft.items.length - 1);
    render();
    sendDraft(draft);
    saveNote.info("Saved.");
  }));

  const element = h("div", { id: "scene-editor", class: "scene-editor", hidden: true },
    h("div", { class: "row" }, title, unsaved, h("span", { class: "spacer" }), close, save),
    saveNote.element, previewNote.element,
    h("div", { class: "scene-edit-columns" },
      h("div", { class: "stack" }, canvas.element,
        h("p", { class: "muted" }, "Drag an item to move it, a corner of the chosen one to resize it. Arrow keys move it, Shift and arrow keys resize it.")),
      h("div", { class: "stack" }, note.element, panel.element, adding.element)));

  const editor = {
    element,
    editing: () => draft?.id ?? null,
    // Opens a scene of the stored list; the draft starts as stored.
    open(scene) {
      draft = structuredClone(scene);
      selected = -1;
      dirty = false;
      pictures = 0;
      panel.reset();
      title.textContent = `Editing ${scene.name || scene.id}`;
      element.dataset.scene = scene.id;
      element.hidden = false;
      saveNote.clear();
      note.clear();
      render();
      sendDraft(draft);
      if (!stopPictures) showPictures();
    },
    // The stored scene's name changed under the editor.
    renamed(scene) {
      if (draft?.id !== scene.id) return;
      draft.name = scene.name;
      title.textContent = `Editing ${scene.name || scene.id}`;
    },
    // Whether the editor may close: true at once without unsaved changes.
    mayLeave() {
      if (!draft || !dirty) return Promise.resolve(true);
      return confirmDialog("Unsaved changes", `Your changes to ${draft.name || draft.id} are not saved. Leave them?`, "Leave without saving");
    },
    // Ends the draft; the output shows the stored scene again.
    shut() {
      stopPictures?.();
      stopPictures = null;
      if (draft) sendDraft(null);
      draft = null;
      dirty = false;
      element.hidden = true;
      store.closed();
    },
    stop() {
      editor.shut();
      canvas.stop();
    },
  };
  close.addEventListener("click", async () => {
    if (await editor.mayLeave()) editor.shut();
  });
  return editor;
}
