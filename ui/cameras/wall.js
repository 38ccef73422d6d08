// The cameras window: a wall of every camera that is open, each tile drawn
// as the studio makes it (`wall_tiles`); choosing a tile puts that camera
// on air.
import { emptyState, h, inlineNote } from "../components/index.js";
import { call, on } from "../lib/bridge.js";
import { decodeTiles, WALL_TILE } from "../lib/frames.js";
import { pollFrames } from "../lib/poll.js";
import { tileStrip } from "../lib/tile_strip.js";

const note = inlineNote({ id: "wall-note" });
const wall = h("div", { id: "camera-wall", class: "wall", role: "list", "aria-label": "Cameras" });
const empty = emptyState("No camera is open", "Cameras show here once a camera source has a webcam. Add one in Camera setup.");
document.body.append(h("header", { class: "wall-header" }, h("h1", {}, "Cameras"), note.element),
  h("section", { "data-section": "cameras", class: "wall-section" }, wall, empty));

const tiles = tileStrip(wall, WALL_TILE, { tileClass: "wall-tile", captionClass: "wall-caption", note,
  caption: (name, live) => (live ? `${name} · on air` : name) });

function show(strip) {
  tiles.show(strip);
  empty.hidden = strip.tiles.length > 0;
}

async function reload() {
  try {
    tiles.setState(await call("setup_state"));
  } catch (failure) {
    note.error(failure);
  }
}

on("setup://sources", reload);
reload();
pollFrames("wall_tiles", { decode: (buffer) => decodeTiles(buffer, WALL_TILE), show });
