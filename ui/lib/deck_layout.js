// The Stream Deck layout the user arranges: up to 5 pages of keys, each key
// a published trigger item or a page key ("deck:back", "deck:next"). The
// studio keeps a layout in memory only, so the page keeps it in its own
// storage and the main window hands it over again at every start.
import { clipTitle } from "../components/index.js";
import { windowLabel } from "./bridge.js";
import { wellFormed } from "./outside_text.js";
import { libProxy } from "./proxy.js";
import { KEYPAD_MODELS } from "./vocabularies.js";

export const MOST_PAGES = 5;
export const MOST_KEYS = 64;
export const NAME_LENGTH = 40;
export const PAGE_KEYS = [
  { id: "deck:back", label: "Previous page" },
  { id: "deck:next", label: "Next page" },
];
// How many columns the keys of a keypad stand in, by its number of keys: the
// grid the editor draws.
export const COLUMNS = { 3: 3, 6: 3, 8: 4, 15: 5, 32: 8, 36: 9 };
// The keypads by model name as the studio reports them: keys and columns.
export const MODELS = KEYPAD_MODELS.map(({ name, keys }) => ({ name, keys, columns: COLUMNS[keys] }));
export const modelNamed = (name) => MODELS.find((model) => model.name === name) ?? MODELS[0];

const STORE = "zarnell.deck.layout";

const freshLayout = () => ({ model: MODELS[0].name, page: 0, pages: [{ slots: [] }] });
const isObject = (value) => value !== null && typeof value === "object" && !Array.isArray(value);

// One stored key: null, or {id, name} with well-formed texts.
function readSlot(slot) {
  if (slot === null) return null;
  if (!isObject(slot) || typeof slot.id !== "string" || typeof slot.name !== "string") throw "a key that is no key";
  return { id: wellFormed(slot.id), name: wellFormed(slot.name) };
}

function readPage(page) {
  if (!isObject(page)) throw "a page that is no page";
  if (!Array.isArray(page.slots)) throw "a page without its list of keys";
  if (page.slots.length > MOST_KEYS) throw `a page of ${page.slots.length} keys`;
  return { slots: page.slots.map(readSlot) };
}

// The layout kept in the page's storage, read like outside input (an older
// form or a damaged copy may be there): {layout}, or a fresh layout with
// `damage`, what was wrong with the kept one.
// {model, page, pages: [{slots: [{id, name} | null]}]}
export function readStoredLayout(text) {
  if (text === null) return { layout: freshLayout() };
  try {
    const kept = JSON.parse(text);
    if (!isObject(kept) || !Array.isArray(kept.pages)) throw "no list of pages";
    if (kept.pages.length < 1 || kept.pages.length > MOST_PAGES) throw `${kept.pages.length} pages`;
    if (!Number.isInteger(kept.page) || kept.page < 0 || kept.page >= kept.pages.length) throw "a page number out of range";
    const model = typeof kept.model === "string" ? kept.model : undefined;
    return { layout: { model: modelNamed(model).name, page: kept.page, pages: kept.pages.map(readPage) } };
  } catch (damage) {
    return { layout: freshLayout(), damage: typeof damage === "string" ? damage : "it does not parse" };
  }
}

// The stored layout; a damaged copy is dropped with one line in the studio's log.
export function storedLayout() {
  const { layout, damage } = readStoredLayout(localStorage.getItem(STORE));
  if (damage) {
    localStorage.removeItem(STORE);
    libProxy.log(`deck: the kept keypad layout was dropped: ${damage}`).catch(() => {});
  }
  return layout;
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
  await libProxy.deckLayout(sentPages(layout.pages), layout.page);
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
const sendVideos = (clips, guest) => libProxy.deckVideos(clips.map(videoItem), guest).catch(() => {});

async function offerVideos() {
  try {
    return sendVideos((await libProxy.libraryJobs()).items, false);
  } catch {
    const samples = await libProxy.librarySamples().catch(() => ({ items: [] }));
    return sendVideos(samples.items ?? [], true);
  }
}

let started = false;
export function startDeck() {
  if (started || windowLabel() !== "main") return;
  started = true;
  const layout = storedLayout();
  libProxy.deckLayout(sentPages(layout.pages), layout.page).catch(() => {});
  libProxy.onDeckPage((page) => Number.isInteger(page) && storePage(page));
  offerVideos();
  // The job watcher's list is the first page of the Library (an unchanged list changes nothing).
  libProxy.onJobs((jobs) => Array.isArray(jobs?.items) && sendVideos(jobs.items, false));
  libProxy.onJobsSignedOut(offerVideos);
}
