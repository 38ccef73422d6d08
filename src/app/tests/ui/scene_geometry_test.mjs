// The scene editor's box geometry: moving, resizing by a corner, the arrow
// key nudges, what a press finds, and the bounds the studio stores an item in.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { test } from "node:test";

// The page's own module, loaded as the page loads it (an ES module).
const source = await readFile(new URL("../../../../ui/sections/scenes/geometry.js", import.meta.url), "utf8");
const geometry = await import(`data:text/javascript,${encodeURIComponent(source)}`);
const { clampBox, cornerAt, itemAt, moveBox, moved, nudge, pxBox, resizeBox } = geometry;

const pixelHeight = 1 / 1920;
const near = (box, wanted) => {
  for (const key of ["x", "y", "w", "h"]) assert.ok(Math.abs(box[key] - wanted[key]) < 1e-9, `${key}: ${box[key]} is not ${wanted[key]}`);
};

test("a corner dragged moves only its own edges, and a box never turns inside out", () => {
  const box = { x: 0.2, y: 0.2, w: 0.4, h: 0.3 };
  const cases = [
    ["se", 0.1, 0.05, { x: 0.2, y: 0.2, w: 0.5, h: 0.35 }],
    ["nw", 0.1, 0.05, { x: 0.3, y: 0.25, w: 0.3, h: 0.25 }],
    ["ne", -0.1, -0.1, { x: 0.2, y: 0.1, w: 0.3, h: 0.4 }],
    ["sw", -0.2, 0.1, { x: 0, y: 0.2, w: 0.6, h: 0.4 }],
    // Past the opposite edge: the smallest size the studio keeps, at that edge.
    ["se", -1, -1, { x: 0.2, y: 0.2, w: 0.01, h: 0.01 }],
    ["nw", 1, 1, { x: 0.59, y: 0.49, w: 0.01, h: 0.01 }],
  ];
  for (const [corner, dx, dy, wanted] of cases) near(resizeBox(box, corner, dx, dy), wanted);
});

test("arrow keys move by ten output pixels, and with Shift grow or shrink from the bottom-right", () => {
  const box = pxBox(100, 200, 500, 600);
  const cases = [
    ["ArrowRight", false, pxBox(110, 200, 510, 600)],
    ["ArrowUp", false, pxBox(100, 190, 500, 590)],
    ["ArrowRight", true, pxBox(100, 200, 510, 600)],
    ["ArrowUp", true, pxBox(100, 200, 500, 590)],
    ["ArrowDown", true, pxBox(100, 200, 500, 610)],
  ];
  for (const [key, shift, wanted] of cases) near(nudge(box, key, shift), wanted);
  assert.equal(nudge(box, "a", false), null);
  // Shrunk to nothing it stays at the smallest size.
  let small = pxBox(0, 0, 15, 30);
  for (let i = 0; i < 5; i++) small = nudge(small, "ArrowLeft", true);
  near(small, { x: 0, y: 0, w: 0.01, h: 30 * pixelHeight });
});

test("a box moved far off the output stops where the studio would clamp it", () => {
  near(moveBox({ x: 0.5, y: 0.5, w: 0.2, h: 0.2 }, 5, -5), { x: 2, y: -1, w: 0.2, h: 0.2 });
  near(clampBox({ x: 0, y: 0, w: 9, h: 0 }), { x: 0, y: 0, w: 4, h: 0.01 });
});

test("a press finds the frontmost shown item, or the chosen item's corner", () => {
  const items = [
    { x: 0, y: 0, w: 1, h: 1 },
    { x: 0.4, y: 0.4, w: 0.2, h: 0.2 },
    { x: 0.45, y: 0.45, w: 0.1, h: 0.1, hidden: true },
  ];
  assert.equal(itemAt(items, 0.5, 0.5), 1);
  assert.equal(itemAt(items, 0.1, 0.1), 0);
  assert.equal(itemAt(items, 1.5, 0.5), -1);
  assert.equal(cornerAt(items[1], 0.605, 0.395, 0.01, 0.01), "ne");
  assert.equal(cornerAt(items[1], 0.5, 0.5, 0.01, 0.01), null);
});

test("an entry moved up or down stays inside its list", () => {
  assert.deepEqual(moved(["a", "b", "c"], 0, 1), ["b", "a", "c"]);
  assert.deepEqual(moved(["a", "b", "c"], 2, 1), ["a", "b", "c"]);
  assert.deepEqual(moved(["a", "b", "c"], 1, -5), ["b", "a", "c"]);
});
