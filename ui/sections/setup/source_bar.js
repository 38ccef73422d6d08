// The source bar: a small live picture of each camera source as the studio
// draws it with the source's own look (`source_thumbs`); choosing one puts
// it on air. The studio draws these pictures on the GPU only, so without one
// the bar says so in a sentence.
import { group, h, inlineNote } from "../../components/index.js";
import { BAR_TILE, decodeTiles } from "../../lib/frames.js";
import { setupProxy } from "./proxy.js";
import { tileStrip } from "../../lib/tile_strip.js";

export function sourceBar(cleanup) {
  const note = inlineNote({ id: "source-bar-note" });
  const strip = h("div", { id: "source-bar", class: "source-bar", role: "list", "aria-label": "Camera sources" });
  const none = h("p", { id: "source-bar-none", class: "muted" },
    "No pictures of the sources: the studio draws them on the GPU, and it is composing on the processor or has no camera picture yet.");
  const tiles = tileStrip(strip, BAR_TILE, { tileClass: "source-bar-tile", captionClass: "source-bar-name", note });
  const show = (decoded) => {
    tiles.show(decoded);
    none.hidden = decoded.tiles.length > 0;
  };

  // The studio keeps its pictures coming while the bar shows.
  setupProxy.barFrames(true).catch((failure) => note.error(failure));
  cleanup.add(() => setupProxy.barFrames(false).catch(() => {}));
  cleanup.add(setupProxy.sourceThumbs({ decode: (buffer) => decodeTiles(buffer, BAR_TILE), show }));

  return {
    element: group("Source bar", strip, none, note.element),
    update: tiles.setState,
  };
}
