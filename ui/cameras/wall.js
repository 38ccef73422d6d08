// The cameras window: a wall of every camera that is open, each tile drawn
// as the studio makes it (`wall_tiles`); choosing a tile puts that camera
// on air.
import { act, emptyState, fill, h, inlineNote } from "../components/index.js";
import { call, on } from "../lib/bridge.js";
import { decodeTiles, paint, WALL_TILE } from "../lib/frames.js";
import { pollFrames } from "../lib/poll.js";
import { sourceLabel } from "../lib/words.js";

const note = inlineNote({ id: "wall-note" });
const wall = h("div", { id: "camera-wall", class: "wall", role: "list", "aria-label": "Cameras" });
const empty = emptyState("No camera is open", "Cameras show here once a camera source has a webcam. Add one in Camera setup.");
document.body.append(h("header", { class: "wall-header" }, h("h1", {}, "Cameras"), note.element),
  h("section", { "data-section": "cameras", class: "wall-section" }, wall, empty));

let state = null;
const tiles = new Map();

function nameOf(id) {
  const index = state?.sources.findIndex((source) => source.id === id) ?? -1;
  return index >= 0 ? sourceLabel(state.sources[index], index) : id;
}

function tileFor(id) {
  let tile = tiles.get(id);
  if (tile) return tile;
  const canvas = h("canvas", { width: WALL_TILE.width, height: WALL_TILE.height, "aria-hidden": "true" });
  const caption = h("span", { class: "wall-caption" });
  const element = h("button", { type: "button", class: "wall-tile", role: "listitem", "data-source": id }, canvas, caption);
  element.addEventListener("click", () => act(element, note, () => call("source_live", { id })));
  tile = { element, canvas, caption };
  tiles.set(id, tile);
  return tile;
}

function label(id, tile) {
  const live = state?.live === id;
  tile.caption.textContent = live ? `${nameOf(id)} · on air` : nameOf(id);
  tile.element.dataset.live = String(live);
  tile.element.setAttribute("aria-label", live ? `${nameOf(id)}, on air` : `Put ${nameOf(id)} on air`);
}

let shownIds = "";
function show({ tiles: strip }) {
  const ids = strip.map((tile) => tile.id);
  for (const id of [...tiles.keys()]) if (!ids.includes(id)) tiles.delete(id);
  for (const { id, pixels } of strip) {
    const tile = tileFor(id);
    paint(tile.canvas, pixels, WALL_TILE.width, WALL_TILE.height);
    label(id, tile);
  }
  // Rebuilt only when the cameras change, so focus stays on its tile.
  if (ids.join("\n") !== shownIds) {
    shownIds = ids.join("\n");
    fill(wall, ids.map((id) => tiles.get(id).element));
  }
  empty.hidden = strip.length > 0;
}

async function reload() {
  try {
    state = await call("setup_state");
    for (const [id, tile] of tiles) label(id, tile);
  } catch (failure) {
    note.error(failure);
  }
}

on("setup://sources", reload);
reload();
pollFrames("wall_tiles", { decode: (buffer) => decodeTiles(buffer, WALL_TILE), show });
