// The scene drawn in the output's 1080 x 1920 proportions: the studio's
// preview picture of the draft underneath, each item as a box over it. A
// box is moved by dragging it, resized by dragging a corner of the chosen
// one; with the canvas focused, arrow keys move the chosen item and
// Shift+arrows resize it, Delete removes it. A locked item stays put.
import { h } from "../../components/index.js";
import { cornerAt, itemAt, moveBox, nudge, resizeBox } from "./geometry.js";
import { KINDS, itemLabel } from "./kinds.js";

const WIDTH = 360, HEIGHT = 640;
// How near a corner (in canvas pixels) a press takes hold of it.
const GRIP = 9;

export function sceneCanvas({ changed, chosen, removed }) {
  const canvas = h("canvas", {
    id: "scene-canvas", class: "scene-canvas", width: WIDTH, height: HEIGHT, tabindex: "0", role: "application",
    "aria-label": "Scene layout: arrow keys move the chosen item, Shift and arrow keys resize it",
  });
  const context = canvas.getContext("2d");
  let items = [];
  let selected = -1;
  let picture = null;
  let drag = null;

  function draw() {
    context.fillStyle = "#000";
    context.fillRect(0, 0, WIDTH, HEIGHT);
    if (picture) context.drawImage(picture, 0, 0, WIDTH, HEIGHT);
    items.forEach((item, index) => {
      const [x, y, w, h] = [item.x * WIDTH, item.y * HEIGHT, item.w * WIDTH, item.h * HEIGHT];
      context.save();
      context.globalAlpha = item.hidden ? 0.4 : 1;
      context.setLineDash(item.hidden ? [4, 4] : []);
      context.lineWidth = index === selected ? 3 : 1.5;
      context.strokeStyle = index === selected ? "#ff3b6b" : KINDS[item.kind]?.color ?? "#fff";
      context.strokeRect(x, y, w, h);
      context.fillStyle = context.strokeStyle;
      context.font = "12px system-ui, sans-serif";
      context.fillText(itemLabel(item), x + 4, y + 14, Math.max(w - 8, 20));
      if (index === selected)
        for (const [cx, cy] of [[x, y], [x + w, y], [x, y + h], [x + w, y + h]]) context.fillRect(cx - 4, cy - 4, 8, 8);
      context.restore();
    });
  }

  // The pointer as fractions of the output.
  function at(event) {
    const rect = canvas.getBoundingClientRect();
    return { fx: (event.clientX - rect.left) / rect.width, fy: (event.clientY - rect.top) / rect.height, rect };
  }

  canvas.addEventListener("mousedown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    canvas.focus();
    const { fx, fy, rect } = at(event);
    const current = items[selected];
    const corner = current && cornerAt(current, fx, fy, GRIP / rect.width, GRIP / rect.height);
    if (!corner) {
      const hit = itemAt(items, fx, fy);
      if (hit !== selected) chosen(hit);
    }
    if (selected < 0 || items[selected].locked) return;
    // Measured from where the press was on the screen: the canvas itself
    // may move meanwhile (the form beside it grows or shrinks).
    drag = { corner, x: event.clientX, y: event.clientY, width: rect.width, height: rect.height, start: { ...items[selected] } };
  });
  const follow = (event) => {
    if (!drag) return;
    const dx = (event.clientX - drag.x) / drag.width, dy = (event.clientY - drag.y) / drag.height;
    changed(selected, drag.corner ? resizeBox(drag.start, drag.corner, dx, dy) : moveBox(drag.start, dx, dy));
  };
  const release = () => {
    drag = null;
  };
  window.addEventListener("mousemove", follow);
  window.addEventListener("mouseup", release);

  canvas.addEventListener("keydown", (event) => {
    const item = items[selected];
    if (!item || item.locked) return;
    if (event.key === "Delete" || event.key === "Backspace") {
      event.preventDefault();
      removed(selected);
      return;
    }
    const box = nudge(item, event.key, event.shiftKey);
    if (!box) return;
    event.preventDefault();
    changed(selected, box);
  });

  return {
    element: canvas,
    show(nextItems, nextSelected) {
      items = nextItems;
      selected = nextSelected;
      draw();
    },
    // The studio's picture of the draft (an ImageBitmap or a canvas).
    picture(next) {
      picture = next;
      draw();
    },
    stop() {
      window.removeEventListener("mousemove", follow);
      window.removeEventListener("mouseup", release);
    },
  };
}
