// The account's scenes: a new one from a preset layout or empty, each
// opened in the editor, renamed, duplicated, removed, moved up or down, and
// put into Camera setup as a camera source; and the Show scene made ready.
// Changes to the list are stored at once.
import { act, askText, button, chooser, confirmDialog, group, h, inlineNote, listView } from "../../components/index.js";
import { scenesProxy } from "./proxy.js";
import { moved } from "./geometry.js";
import { freshId, freshName, newScene, PRESETS } from "./presets.js";

// store: scenes(), change(list) (stores and reads back), edit(scene), editing().
export function scenesListPart(store) {
  const note = inlineNote({ id: "scenes-note" });
  const list = listView("Scenes", { id: "scenes-list", empty: "No scenes yet: make one from a layout below." });
  const preset = chooser("Layout", { id: "scene-new-preset", options: PRESETS.map(({ value, label }) => ({ value, label })), value: "empty" });
  const make = button("New scene", { id: "scene-new" });
  make.addEventListener("click", () => act(make, note, async () => {
    const scene = newScene(PRESETS.find((each) => each.value === preset.select.value), store.scenes());
    await store.change([...store.scenes(), scene]);
    store.edit(scene.id);
  }));
  const showLook = button("Show look", { id: "scene-show-look", label: "Make the Show scene ready" });
  showLook.addEventListener("click", () => act(showLook, note, async () => {
    const [id, changed] = await scenesProxy.showLook();
    await store.reload();
    note.info(changed ? `The Show scene (${id}) is ready with the current Show layout.` : `The Show scene (${id}) already has the current layout.`);
  }));
  const liveNote = inlineNote({ id: "scene-source-note" });

  function row(scene, index, scenes) {
    const name = scene.name || scene.id;
    const open = button(name, { label: `Edit ${name}` });
    open.classList.add("scene-name");
    open.setAttribute("aria-pressed", String(store.editing() === scene.id));
    open.addEventListener("click", () => store.edit(scene.id));
    const up = button("Up", { label: `Move ${name} up` });
    up.disabled = index === 0;
    up.addEventListener("click", () => act(up, note, () => store.change(moved(scenes, index, -1))));
    const down = button("Down", { label: `Move ${name} down` });
    down.disabled = index === scenes.length - 1;
    down.addEventListener("click", () => act(down, note, () => store.change(moved(scenes, index, 1))));
    const rename = button("Rename", { label: `Rename ${name}` });
    rename.addEventListener("click", async () => {
      const next = await askText("Rename scene", "Name", scene.name ?? "");
      if (next === null) return;
      act(rename, note, () => store.change(scenes.map((each) => (each.id === scene.id ? { ...each, name: next.trim() } : each))));
    });
    const copy = button("Duplicate", { label: `Duplicate ${name}` });
    copy.addEventListener("click", () => act(copy, note, async () => {
      const copyName = freshName(`${name} copy`, scenes.map((each) => each.name));
      const twin = { ...structuredClone(scene), id: freshId(copyName, scenes.map((each) => each.id)), name: copyName };
      await store.change([...scenes.slice(0, index + 1), twin, ...scenes.slice(index + 1)]);
    }));
    const remove = button("Remove", { kind: "danger", label: `Remove ${name}` });
    remove.addEventListener("click", async () => {
      if (!(await confirmDialog("Remove scene", `Remove the scene ${name}?`, "Remove"))) return;
      act(remove, note, () => store.change(scenes.filter((each) => each.id !== scene.id)));
    });
    const source = button("Use as a camera source", { label: `Use ${name} as a camera source` });
    source.addEventListener("click", () => act(source, liveNote, async () => {
      const id = await scenesProxy.addSceneSource(scene.id, name);
      const goLive = button("Go live", { id: "scene-source-live", label: `Put ${name} on air` });
      goLive.addEventListener("click", () => act(goLive, liveNote, async () => {
        await scenesProxy.sourceLive(id);
        liveNote.info(`${name} is on air.`);
      }));
      liveNote.info(`${name} is a camera source in Camera setup now. `);
      liveNote.element.append(goLive);
    }));
    return h("div", { class: "scene-row", "data-scene": scene.id },
      open, h("span", { class: "muted" }, `${scene.items.length} item${scene.items.length === 1 ? "" : "s"}`),
      h("span", { class: "spacer" }), up, down, rename, copy, source, remove);
  }

  return {
    element: group("Scenes", list.element, liveNote.element,
      h("div", { class: "row" }, preset.element, make, showLook), note.element),
    show(scenes) {
      list.show(scenes, (scene, index) => row(scene, index, scenes));
    },
  };
}
