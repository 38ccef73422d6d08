// A strip of camera source tiles as the studio draws them (the cameras
// window's wall, the set-up's source bar): a button per source, kept while
// the source stays so focus stays on it, the one on air marked; choosing a
// tile puts its source on air.
import { act, fill, h, outside } from "../components/index.js";
import { paint } from "./frames.js";
import { libProxy } from "./proxy.js";
import { sourceLabel } from "./words.js";

// `size`: the tiles' {width, height}; `liveMark`: the words after the name of the tile on air.
export function tileStrip(strip, size, { tileClass, captionClass, note, liveMark = "" }) {
  const tiles = new Map();
  let state = null;
  let shownIds = "";

  const nameOf = (id) => {
    const index = state?.sources.findIndex((source) => source.id === id) ?? -1;
    return index >= 0 ? sourceLabel(state.sources[index], index) : id;
  };
  const tileFor = (id) => {
    if (tiles.has(id)) return tiles.get(id);
    const canvas = h("canvas", { width: size.width, height: size.height, "aria-hidden": "true" });
    const text = h("span", { class: captionClass });
    const element = h("button", { type: "button", class: tileClass, role: "listitem", "data-source": id }, canvas, text);
    element.addEventListener("click", () => act(element, note, () => libProxy.sourceLive(id)));
    const tile = { element, canvas, text };
    tiles.set(id, tile);
    return tile;
  };
  const label = (id, tile) => {
    const live = state?.live === id;
    tile.text.replaceChildren(outside(nameOf(id)), live ? liveMark : "");
    tile.element.dataset.live = String(live);
    tile.element.setAttribute("aria-label", live ? `${nameOf(id)}, on air` : `Put ${nameOf(id)} on air`);
  };

  return {
    // A decoded strip ({tiles: [{id, pixels}]}) drawn; answers how many tiles it shows.
    show({ tiles: list }) {
      const ids = list.map((tile) => tile.id);
      for (const id of [...tiles.keys()]) if (!ids.includes(id)) tiles.delete(id);
      for (const { id, pixels } of list) {
        const tile = tileFor(id);
        paint(tile.canvas, pixels, size.width, size.height);
        label(id, tile);
      }
      if (ids.join("\n") !== shownIds) {
        shownIds = ids.join("\n");
        fill(strip, ids.map((id) => tiles.get(id).element));
      }
      return list.length;
    },
    // The set-up state (`setup_state`): the sources' names and the one on air.
    setState(next) {
      state = next;
      for (const [id, tile] of tiles) label(id, tile);
    },
  };
}
