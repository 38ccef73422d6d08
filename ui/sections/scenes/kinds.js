// The kinds of item a scene holds (the studio's, with their labels), what
// each is called, where a new one lands, and the settings ("props") the
// studio reads from it.
import { SCENE_ITEM_KINDS } from "../../lib/vocabularies.js";

// The editor's colour of each family of kinds.
const FAMILY_COLOURS = {
  camera: "#29c7d8", media: "#3ecf7a", capture: "#f5b642", text: "#ecedf2", widget: "#c39bff", stage: "#ff3b6b",
};

export const KINDS = Object.fromEntries(SCENE_ITEM_KINDS.map(({ kind, label, family }) => [kind, { label, color: FAMILY_COLOURS[family] }]));

// The kinds added from the "Add" list; media, screens and windows have
// pickers of their own.
export const PLAIN_KINDS = SCENE_ITEM_KINDS.filter(({ family }) => family !== "media" && family !== "capture").map(({ kind }) => kind);

// The kind a media file of this name becomes.
export function mediaKind(name) {
  const extension = name.toLowerCase().split(".").pop();
  if (extension === "gif") return "gif";
  if (["mp4", "mov", "m4v", "webm"].includes(extension)) return "video";
  return "image";
}

const WIDGET = { color: "#FFFFFF" };
const DEFAULT_PROPS = {
  text: () => ({ text: "Your text", ...WIDGET }),
  chat: () => ({ lines: 6, ...WIDGET }),
  gifts: () => ({ count: 5, ...WIDGET }),
  goal: () => ({ label: "Goal", counts: "likes", target: 1000, ...WIDGET }),
  likes: () => ({ target: 1000, ...WIDGET }),
  followers: () => ({ target: 100, ...WIDGET }),
  clock: () => ({ ...WIDGET }),
  video: () => ({ loop: true }),
};

// Widgets sit in a band across the lower middle; pictures, cameras and
// captures take the middle of the output.
const WIDE = new Set(["text", "chat", "gifts", "goal", "likes", "followers", "clock"]);

export function newItem(id, kind, props = {}) {
  const box = WIDE.has(kind) ? { x: 0.1, y: 0.7, w: 0.8, h: 0.08 } : { x: 0.25, y: 0.35, w: 0.5, h: 0.3 };
  return { id, kind, ...box, rot: 0, hidden: false, props: { ...(DEFAULT_PROPS[kind]?.() ?? {}), ...props } };
}

// The settings form of each kind: [prop key, label, type, choices].
// Types: "text", "number", "color", "switch", "choice"; "source" is a
// camera source, "media" the stored file.
export const FIELDS = {
  camera: [["source", "Camera source", "source"], ["cutout", "Cut out the person", "switch"],
    ["follow", "Follow my face", "switch"]],
  image: [["path", "File", "media"]],
  gif: [["path", "File", "media"]],
  video: [["path", "File", "media"], ["loop", "Loop", "switch"]],
  screen: [["display", "Screen", "capture"]],
  window: [["window", "Window", "capture"]],
  text: [["text", "Text", "text"], ["color", "Colour", "color"]],
  chat: [["lines", "Lines", "number"], ["color", "Colour", "color"]],
  gifts: [["count", "Gifts shown", "number"], ["color", "Colour", "color"]],
  goal: [["label", "Label", "text"], ["counts", "Counts", "choice",
    [["likes", "Likes"], ["coins", "Coins"], ["gifts", "Gifts"], ["followers", "Followers"]]],
  ["target", "Target", "number"], ["color", "Colour", "color"]],
  likes: [["target", "Target", "number"], ["color", "Colour", "color"]],
  followers: [["target", "Target", "number"], ["color", "Colour", "color"]],
  clock: [["color", "Colour", "color"]],
  stage: [],
  world: [["world", "World", "world"]],
};

// What an item is called in the lists: its text or file, else its kind.
export function itemLabel(item) {
  const kind = KINDS[item.kind]?.label ?? item.kind;
  const detail = item.props?.text ?? item.props?.label ?? (item.props?.path ? item.props.path.split("/").pop() : null);
  return detail ? `${kind}: ${detail}` : `${kind} (${item.id})`;
}
