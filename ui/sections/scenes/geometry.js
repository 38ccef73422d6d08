// Where a scene's items sit: boxes given as fractions of the 1080 x 1920
// output (x, y the top-left corner, w, h the size), moved, resized and
// nudged as the editor's mouse and keys ask, kept within the bounds the
// studio keeps a stored item in.

export const OUTPUT = { width: 1080, height: 1920 };
// The studio clamps a stored item so; the editor never sends more.
const LIMITS = { min: -1, max: 2, smallest: 0.01, largest: 4 };
// Arrow keys move (or, with Shift, resize) by this many output pixels.
export const NUDGE_PX = 10;

const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

export function clampBox({ x, y, w, h }) {
  return {
    x: clamp(x, LIMITS.min, LIMITS.max),
    y: clamp(y, LIMITS.min, LIMITS.max),
    w: clamp(w, LIMITS.smallest, LIMITS.largest),
    h: clamp(h, LIMITS.smallest, LIMITS.largest),
  };
}

// An item's box from a rectangle in output pixels (x0, y0, x1, y1).
export function pxBox(x0, y0, x1, y1) {
  return { x: x0 / OUTPUT.width, y: y0 / OUTPUT.height, w: (x1 - x0) / OUTPUT.width, h: (y1 - y0) / OUTPUT.height };
}

export function moveBox(box, dx, dy) {
  return clampBox({ ...box, x: box.x + dx, y: box.y + dy });
}

// Drags one corner ("nw", "ne", "sw" or "se") by (dx, dy); the opposite
// corner stays where it is, and the box never turns inside out.
export function resizeBox(box, corner, dx, dy) {
  let { x, y, w, h } = box;
  const right = x + w, bottom = y + h;
  if (corner.includes("w")) {
    x = Math.min(x + dx, right - LIMITS.smallest);
    w = right - x;
  } else {
    w = Math.max(w + dx, LIMITS.smallest);
  }
  if (corner.includes("n")) {
    y = Math.min(y + dy, bottom - LIMITS.smallest);
    h = bottom - y;
  } else {
    h = Math.max(h + dy, LIMITS.smallest);
  }
  return clampBox({ x, y, w, h });
}

const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

// The box after an arrow key: moved by NUDGE_PX output pixels, or with
// Shift resized from its bottom-right corner (right and down grow it).
// Null for any other key.
export function nudge(box, key, shift) {
  const arrow = ARROWS[key];
  if (!arrow) return null;
  const dx = (arrow[0] * NUDGE_PX) / OUTPUT.width, dy = (arrow[1] * NUDGE_PX) / OUTPUT.height;
  return shift ? resizeBox(box, "se", dx, dy) : moveBox(box, dx, dy);
}

// The corner of `box` within (tx, ty) of the point (fx, fy), or null.
export function cornerAt(box, fx, fy, tx, ty) {
  for (const corner of ["nw", "ne", "sw", "se"]) {
    const cx = corner.includes("w") ? box.x : box.x + box.w;
    const cy = corner.includes("n") ? box.y : box.y + box.h;
    if (Math.abs(fx - cx) <= tx && Math.abs(fy - cy) <= ty) return corner;
  }
  return null;
}

// The index of the frontmost shown item under the point (later items are
// drawn over earlier ones), or -1.
export function itemAt(items, fx, fy) {
  for (let i = items.length - 1; i >= 0; i--) {
    const item = items[i];
    if (item.hidden) continue;
    if (fx >= item.x && fx <= item.x + item.w && fy >= item.y && fy <= item.y + item.h) return i;
  }
  return -1;
}

// A copy of `list` with the entry at `index` moved by `step` places (kept
// inside the list).
export function moved(list, index, step) {
  const to = clamp(index + step, 0, list.length - 1);
  const copy = [...list];
  const [entry] = copy.splice(index, 1);
  copy.splice(to, 0, entry);
  return copy;
}
