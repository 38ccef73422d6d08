// Scenes: the account's scene list, the editor of one scene, and the
// transition between scenes. The list is the studio's (scenes_load); every
// change stores the whole list (scenes_save) and reads back what it kept.
import { h, inlineNote } from "../../components/index.js";
import { scenesProxy } from "./proxy.js";
import { editorPart } from "./editor.js";
import { scenesListPart } from "./list.js";
import { transitionPart } from "./transition.js";

export function mount(body) {
  const note = inlineNote({ id: "scenes-load-note" });
  let scenes = [];

  async function reload() {
    scenes = await scenesProxy.load();
    if (editor.editing() && !scenes.some((scene) => scene.id === editor.editing())) editor.shut();
    for (const scene of scenes) editor.renamed(scene);
    list.show(scenes);
    return scenes;
  }

  async function change(next) {
    await scenesProxy.save(next);
    return reload();
  }

  const editor = editorPart({
    // The list with the draft in its place (or added, when it went meanwhile).
    async save(draft) {
      const next = scenes.some((scene) => scene.id === draft.id)
        ? scenes.map((scene) => (scene.id === draft.id ? draft : scene)) : [...scenes, draft];
      await change(next);
      return scenes.find((scene) => scene.id === draft.id) ?? draft;
    },
    closed: () => list.show(scenes),
  });
  const list = scenesListPart({
    scenes: () => scenes,
    change,
    reload,
    editing: () => editor.editing(),
    async edit(id) {
      if (editor.editing() === id || !(await editor.mayLeave())) return;
      const scene = scenes.find((each) => each.id === id);
      if (!scene) return;
      editor.open(scene);
      list.show(scenes);
    },
  });
  const transition = transitionPart();

  body.append(note.element, h("div", { class: "scenes-columns" }, list.element, transition.element, editor.element));
  reload().catch((failure) => note.error(failure));
  transition.load();

  const stop = () => editor.stop();
  // Asked before the section goes, so unsaved changes are not lost unasked.
  stop.mayLeave = () => editor.mayLeave();
  return stop;
}
