// The Stream Deck layout the user arranges: up to 5 pages of keys, each key
// a published trigger item or a page key ("deck:back", "deck:next"). The
// studio keeps a layout in memory only, so the page keeps it in its own
// storage and the main window hands it over again at every start.
import { clipTitle } from "../components/index.js";
import { call, on, windowLabel } from "./bridge.js";

export const MOST_PAGES = 5;
export const MOST_KEYS = 64;
export const NAME_LENGTH = 40;
export const PAGE_KEYS = [
  { id: "deck:back", label: "Previous page" },
  { id: "deck:next", label: "Next page" },
];
// The keypads by model name as the studio reports them: keys and columns.
export const MODELS = [
  { name: "Stream Deck", keys: 15, columns: 5 },
  { name: "Stream Deck MK.2", keys: 15, columns: 5 },
  { name: "Stream Deck Mini", keys: 6, columns: 3 },
  { name: "Stream Deck XL", keys: 32, columns: 8 },
  { name: "Stream Deck Neo", keys: 8, columns: 4 },
  { name: "Stream Deck +", keys: 8, columns: 4 },
  { name: "Stream Deck + XL", keys: 36, columns: 9 },
  { name: "Stream Deck Pedal", keys: 3, columns: 3 },
  { name: "Stream Deck Module", keys: 15, columns: 5 },
  { name: "Stream Deck Mini Module", keys: 6, columns: 3 },
  { name: "Stream Deck XL Module", keys: 32, columns: 8 },
];
export const modelNamed = (name) => MODELS.find((model) => model.name === name) ?? MODELS[0];

const STORE = "zarnell.deck.layout";

// {model, page, pages: [{slots: [{id, name} | null]}]}
export function storedLayout() {
  try {
    const layout = JSON.parse(localStorage.getItem(STORE) ?? "null");
    if (layout && Array.isArray(layout.pages) && Number.isInteger(layout.page)) return { model: modelNamed(layout.model).name, ...layout };
  } catch {
    // A damaged store is a fresh start.
  }
  return { model: MODELS[0].name, page: 0, pages: [{ slots: [] }] };
}

// The studio's form: trailing empty keys left off.
function sentPages(pages) {
  return pages.map((page) => {
    const slots = page.slots.slice();
    while (slots.length && !slots[slots.length - 1]) slots.pop();
    return { slots };
  });
}

// Hands the layout to the studio and keeps it once the studio took it.
export async function saveLayout(layout) {
  await call("deck_layout", { pages: sentPages(layout.pages), page: layout.page });
  localStorage.setItem(STORE, JSON.stringify(layout));
}

// The page the keypad shows, changed by its own page keys.
function storePage(page) {
  const layout = storedLayout();
  layout.page = page;
  localStorage.setItem(STORE, JSON.stringify(layout));
}

// The videos a keypad without a layout of the user's offers: the Library's
// clips, or the public samples for a guest who is not signed in.
const videoItem = (clip) => ({ id: clip.id, name: clipTitle(clip), generating: clip.status !== "ready" });
const sendVideos = (clips, guest) => call("deck_videos", { items: clips.map(videoItem), guest }).catch(() => {});

async function offerVideos() {
  try {
    return sendVideos((await call("library_jobs", {})).items, false);
  } catch {
    const samples = await call("library_samples").catch(() => ({ items: [] }));
    return sendVideos(samples.items ?? [], true);
  }
}

let started = false;
export function startDeck() {
  if (started || windowLabel() !== "main") return;
  started = true;
  const layout = storedLayout();
  call("deck_layout", { pages: sentPages(layout.pages), page: layout.page }).catch(() => {});
  on("deck://page", (page) => Number.isInteger(page) && storePage(page));
  offerVideos();
  // The job watcher's list is the first page of the Library (an unchanged list changes nothing).
  on("studio://jobs", (jobs) => Array.isArray(jobs?.items) && sendVideos(jobs.items, false));
  on("studio://jobs-signed-out", offerVideos);
}
