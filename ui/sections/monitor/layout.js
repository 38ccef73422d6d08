// The stage display's overlay layout edited on its sketch: a part dragged
// (or picked and moved with the arrow keys) shows on the running stage at
// once as a trial, "Save layout" keeps it, "Discard" puts the saved one back.
import { act, button, h, inlineNote } from "../../components/index.js";
import { monitorProxy } from "./proxy.js";
import { latest } from "../../lib/latest.js";
import { drawStage, shownElements } from "../../lib/stage_preview.js";

// One arrow key press moves a part by this share of the stage (Shift: five times).
const KEY_STEP = 0.01;
const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

const clamp = (value, low, high) => Math.min(Math.max(value, low), high);
const copy = (value) => structuredClone(value);

export function layoutEditor(canvas) {
  const note = inlineNote({ id: "layout-note" });
  const picked = h("p", { id: "layout-picked", class: "muted", role: "status" }, "Drag a part to move it.");
  const save = button("Save layout", { id: "layout-save", kind: "primary" });
  const discard = button("Discard", { id: "layout-discard" });
  canvas.tabIndex = 0;
  let monitor = {};
  let running = false;
  let draft = null;
  let chosen = null;
  let grab = null;

  const tryOnStage = latest((layout) => monitorProxy.previewMonitor({ layout }));
  const shown = () => (draft ? { ...monitor, layout: draft } : monitor);
  const draw = () => {
    drawStage(canvas, shown(), { running, chosen });
    save.disabled = discard.disabled = !draft;
    canvas.dataset.edited = String(!!draft);
  };
  const choose = (element) => {
    chosen = element?.id ?? null;
    picked.textContent = element ? `Moving ${element.kind}: drag it or use the arrow keys.` : "Drag a part to move it.";
  };

  // Where the pointer is, as parts of the stage.
  const at = (event) => {
    const rect = canvas.getBoundingClientRect();
    return { x: (event.clientX - rect.left) / rect.width, y: (event.clientY - rect.top) / rect.height };
  };
  const under = ({ x, y }) =>
    shownElements(shown()).reverse().find((e) => x >= e.x && x <= e.x + e.w && y >= e.y && y <= e.y + e.h);

  function move(id, x, y) {
    if (!draft) draft = copy(monitor.layout);
    const element = draft.elements.find((each) => each.id === id);
    if (!element) return;
    element.x = clamp(x, 0, 1 - element.w);
    element.y = clamp(y, 0, 1 - element.h);
    draw();
    tryOnStage(draft);
  }

  canvas.addEventListener("pointerdown", (event) => {
    const element = under(at(event));
    choose(element);
    draw();
    if (!element) return;
    const point = at(event);
    grab = { id: element.id, dx: point.x - element.x, dy: point.y - element.y };
    // Held while it moves, also once the pointer leaves the sketch.
    canvas.setPointerCapture(event.pointerId);
  });
  canvas.addEventListener("pointermove", (event) => {
    if (!grab) return;
    const point = at(event);
    move(grab.id, point.x - grab.dx, point.y - grab.dy);
  });
  const letGo = () => (grab = null);
  canvas.addEventListener("pointerup", letGo);
  canvas.addEventListener("pointercancel", letGo);
  canvas.addEventListener("keydown", (event) => {
    const arrow = ARROWS[event.key];
    const element = chosen && shown().layout?.elements?.find((each) => each.id === chosen);
    if (!arrow || !element) return;
    event.preventDefault();
    const step = event.shiftKey ? KEY_STEP * 5 : KEY_STEP;
    move(element.id, element.x + arrow[0] * step, element.y + arrow[1] * step);
  });

  save.addEventListener("click", () => act(save, note, async () => {
    await monitorProxy.setMonitor({ layout: draft });
    draft = null;
    draw();
  }));
  discard.addEventListener("click", () => act(discard, note, async () => {
    await monitorProxy.previewMonitor(null);
    draft = null;
    draw();
  }));

  return {
    element: h("div", { class: "stack" }, picked, h("div", { class: "row" }, save, discard), note.element),
    // The stored monitor settings; a layout being edited stays until saved or discarded.
    update(next, isRunning) {
      monitor = next ?? {};
      running = isRunning;
      // A saved change of another setting ends the stage's trial; the part
      // being moved is tried again.
      if (draft) tryOnStage(draft);
      draw();
    },
  };
}
