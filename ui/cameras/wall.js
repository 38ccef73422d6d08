// The cameras window: a wall of every camera that is open, each tile drawn
// as the studio makes it (`wall_tiles`); choosing a tile puts that camera
// on air.
import { act, emptyState, fill, h, inlineNote, outside } from "../components/index.js";
import { call, on } from "../lib/bridge.js";
import { decodeTiles, paint, WALL_TILE } from "../lib/frames.js";
import { pollFrames } from "../lib/poll.js";
import { sourceLabel } from "../lib/words.js";

const note = inlineNote({ id: "wall-note" });
const wall = h("div", { id: "camera-wall", class: "wall", role: "list", "aria-label": "Cameras" });
const noCamera = emptyState("No camera is open", "Cameras show here once a camera source has a webcam. Add one in Camera setup.");
// The wall's pictures are drawn on the graphics card: where the studio draws
// on the processor the studio sends none, even while a camera is on air.
const noWall = emptyState("The camera wall needs the graphics card",
  "The studio draws on the processor on this computer, so the wall shows no cameras. The camera on air shows in the main window, and Camera setup switches cameras.");
noCamera.id = "wall-no-camera";
noWall.id = "wall-no-pictures";
document.body.append(h("header", { class: "wall-header" }, h("h1", {}, "Cameras"), note.element),
  h("section", { "data-section": "cameras", class: "wall-section" }, wall, noCamera, noWall));
noWall.hidden = true;

let state = null;
let cameraLive = false;
let shownCount = 0;
const tiles = new Map();

function showEmpty() {
  noCamera.hidden = shownCount > 0 || cameraLive;
  noWall.hidden = shownCount > 0 || !cameraLive;
}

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
  tile.caption.replaceChildren(outside(nameOf(id)), live ? " · on air" : "");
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
  shownCount = strip.length;
  showEmpty();
}

async function reload() {
  try {
    state = await call("setup_state");
    cameraLive = state.status?.state === "live";
    showEmpty();
    for (const [id, tile] of tiles) label(id, tile);
  } catch (failure) {
    note.error(failure);
  }
}

on("setup://sources", reload);
on("setup://camera", (status) => {
  cameraLive = status?.state === "live";
  showEmpty();
});
reload();
pollFrames("wall_tiles", { decode: (buffer) => decodeTiles(buffer, WALL_TILE), show });
