// The cameras window: a wall of every camera that is open, each tile drawn
// as the studio makes it (`wall_tiles`); choosing a tile puts that camera
// on air.
import { emptyState, h, inlineNote } from "../components/index.js";
import { decodeTiles, WALL_TILE } from "../lib/frames.js";
import { tileStrip } from "../lib/tile_strip.js";
import { camerasProxy } from "./proxy.js";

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

const tiles = tileStrip(wall, WALL_TILE, { tileClass: "wall-tile", captionClass: "wall-caption", note,
  liveMark: " · on air" });
let cameraLive = false;
let shownCount = 0;

function showEmpty() {
  noCamera.hidden = shownCount > 0 || cameraLive;
  noWall.hidden = shownCount > 0 || !cameraLive;
}

function show(strip) {
  shownCount = tiles.show(strip);
  showEmpty();
}

async function reload() {
  try {
    const state = await camerasProxy.setupState();
    cameraLive = state.status?.state === "live";
    tiles.setState(state);
    showEmpty();
  } catch (failure) {
    note.error(failure);
  }
}

camerasProxy.onSources(reload);
camerasProxy.onCamera((status) => {
  cameraLive = status?.state === "live";
  showEmpty();
});
reload();
camerasProxy.wallTiles({ decode: (buffer) => decodeTiles(buffer, WALL_TILE), show });
