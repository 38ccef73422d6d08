// The layouts a new scene can start from, and the ids a new scene or item
// takes (letters, digits, "-" and "_", unique where they must be).
import { pxBox } from "./geometry.js";

const item = (id, kind, rect, props = {}) => ({ id, kind, ...pxBox(...rect), rot: 0, hidden: false, props });
const label = (text) => ({ text, color: "#FFFFFF" });

export const PRESETS = [
  { value: "empty", label: "Empty", name: "Scene", items: () => [] },
  {
    value: "show", label: "Show", name: "Show", items: () => [
      item("show-stage", "stage", [0, 0, 1080, 1920]),
      item("show-host", "camera", [0, 0, 1080, 1920], { cutout: true }),
      item("show-ai", "text", [60, 260, 280, 380], label("AI")),
      item("show-line", "text", [300, 284, 900, 356], label("NEXT DROP IN 30")),
    ],
  },
  {
    value: "battle", label: "Battle", name: "Battle", items: () => [
      item("battle-host", "camera", [0, 0, 1080, 960]),
      item("battle-stage", "stage", [0, 960, 1080, 1920]),
      item("battle-gifts", "gifts", [54, 1536, 1026, 1766]),
    ],
  },
  {
    value: "podcast", label: "Podcast (speaker and guests)", name: "Podcast", items: () => [
      item("pod-main", "camera", [0, 0, 1080, 1920]),
      item("pod-small-0", "camera", [720, 1440, 1040, 1880]),
      item("pod-small-1", "camera", [380, 1440, 700, 1880]),
    ],
  },
  {
    value: "grid2", label: "Two cameras", name: "Two cameras", items: () => [
      item("pod-grid-0", "camera", [0, 0, 1080, 960]),
      item("pod-grid-1", "camera", [0, 960, 1080, 1920]),
    ],
  },
  {
    value: "grid4", label: "Four cameras", name: "Four cameras", items: () => [
      item("pod-grid-0", "camera", [0, 0, 540, 960]),
      item("pod-grid-1", "camera", [540, 0, 1080, 960]),
      item("pod-grid-2", "camera", [0, 960, 540, 1920]),
      item("pod-grid-3", "camera", [540, 960, 1080, 1920]),
    ],
  },
];

// `base` made into an id (other characters become "-"), with "-1" added
// until no id in `taken` has it.
export function freshId(base, taken) {
  let id = base.toLowerCase().replace(/[^a-z0-9_-]+/g, "-").replace(/^-+|-+$/g, "").slice(0, 56) || "scene";
  const used = new Set(taken);
  while (used.has(id)) id += "-1";
  return id;
}

// `base`, or "base 2", "base 3"... the first that no name in `taken` has.
export function freshName(base, taken) {
  const used = new Set(taken);
  if (!used.has(base)) return base;
  for (let n = 2; ; n++) if (!used.has(`${base} ${n}`)) return `${base} ${n}`;
}

export function newScene(preset, scenes) {
  const name = freshName(preset.name, scenes.map((scene) => scene.name));
  return { id: freshId(name, scenes.map((scene) => scene.id)), name, items: preset.items() };
}

// The next free "<kind>-<n>" of a scene's items.
export function freshItemId(kind, items) {
  const used = new Set(items.map((each) => each.id));
  for (let n = 1; ; n++) if (!used.has(`${kind}-${n}`)) return `${kind}-${n}`;
}
