// The road of one live event on the page: wherever it comes from (the live
// socket, the practice show, the rehearsal panel), it is handed to the show
// with `show_event` and to the stage rules with `stage_event`, and the
// pages' feed hears it with what came of it. Only the main window may hand
// events to the show, so the road and its feed live in the main window.
import { windowLabel } from "./bridge.js";
import { libProxy } from "./proxy.js";
import { SHOW_EVENTS } from "./vocabularies.js";

// The kinds the show reads. The road takes a follow too (its viewer's name
// alone), which goes to the stage rules only.
export const SHOW_KINDS = SHOW_EVENTS.map(({ kind }) => kind);
const FOLLOW = { kind: "follow", label: "Follow", keys: [{ key: "user", type: "text", required: false }] };
export const EVENT_KINDS = [...SHOW_EVENTS, FOLLOW];
const FEED_LENGTH = 100;

const history = [];
const listeners = new Set();
// The last battle score, to tell a won battle from a lost one at its end.
let lastScore = null;

export const forwards = () => windowLabel() === "main";

// The stage rules' form of an event, or null when no rule can answer it.
export function stageEventOf(ev) {
  switch (ev.kind) {
    case "gift":
      return { kind: "gift", gift: ev.id ?? 0, coins: ev.coins, count: Math.max(1, ev.count) };
    case "like":
      return { kind: "like", count: ev.count };
    case "share":
    case "follow":
      return { kind: ev.kind };
    case "chat":
      return { kind: "chat", text: ev.text ?? "" };
    case "battle_end":
      if (!lastScore || lastScore.left === lastScore.right) return null;
      return { kind: lastScore.left > lastScore.right ? "battle_win" : "battle_lose" };
    default:
      return null;
  }
}

// The main window tells the pop-out windows each item, so that a chat or
// feed taken out of it keeps reading the LIVE; a pop-out that opens asks it
// for the feed it holds, so it starts with what the main window shows.
const relay = typeof BroadcastChannel === "function" ? new BroadcastChannel("zarnell-live-feed") : null;
let numbered = 0;

function tell(item) {
  history.unshift(item);
  history.length = Math.min(history.length, FEED_LENGTH);
  for (const listener of listeners) listener(item);
}

function post(message) {
  try {
    relay?.postMessage(message);
  } catch {
    // What cannot be copied stays in this window.
  }
}

function relayed(item) {
  tell(item);
  post({ item });
}

// The main window's feed (newest first), told here oldest first; items this
// window heard already are left out.
function takeFeed(feed) {
  const known = new Set(history.map((item) => item.number));
  for (const item of [...feed].reverse()) if (!known.has(item.number)) tell(item);
}

if (relay && forwards()) {
  relay.onmessage = ({ data }) => data?.ask === "feed" && post({ feed: history });
} else if (relay) {
  relay.onmessage = ({ data }) => (data?.feed ? takeFeed(data.feed) : data?.item && tell(data.item));
  post({ ask: "feed" });
}

// Hands one event on; gives the feed item: {number, ev, source, at, sender,
// accepted, fired, error}. `sender` is what the page knows of the viewer beyond the
// show's form ({userId, handle, avatar}, each optional), or null; it stays on
// the page.
export async function forward(ev, source, sender = null) {
  const item = { number: ++numbered, ev, source, at: Date.now(), sender, accepted: false, fired: null, error: null };
  if (ev.kind === "battle_score") lastScore = { left: ev.left, right: ev.right };
  try {
    if (SHOW_KINDS.includes(ev.kind)) item.accepted = await libProxy.showEvent(ev);
    const stage = stageEventOf(ev);
    if (ev.kind === "battle_end") lastScore = null;
    if (stage) item.fired = await libProxy.stageEvent(stage);
  } catch (failure) {
    item.error = failure;
  }
  relayed(item);
  return item;
}

// The feed so far, newest first, and what comes from now on; gives a stopper.
export function watchFeed(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
export const feedSoFar = () => history.slice();

function practiceFrame(text) {
  try {
    return typeof text === "string" ? JSON.parse(text) : text;
  } catch {
    return null;
  }
}

// The viewer of a practice frame: the TikTok user id, handle and photo
// address that the chat's gifter look-ups need; null without a user.
export function practiceSender(text) {
  const user = practiceFrame(text)?.data?.user;
  if (!user || typeof user !== "object") return null;
  const sender = {};
  if (/^\d{1,25}$/.test(String(user.id ?? ""))) sender.userId = String(user.id);
  // Only a handle the web service takes; practice names carry a "-".
  if (typeof user.uniqueId === "string" && /^[A-Za-z0-9._]{2,50}$/.test(user.uniqueId)) sender.handle = user.uniqueId;
  if (typeof user.profilePictureUrl === "string" && user.profilePictureUrl) sender.avatar = user.profilePictureUrl;
  return sender;
}

// The practice show's frames, as the live socket words them, in the show's
// form; null for a frame that carries nothing the show reads.
export function practiceEvent(text) {
  const frame = practiceFrame(text);
  const data = frame?.data ?? {};
  const user = data.user?.nickname || data.user?.uniqueId || "";
  switch (frame?.event) {
    case "gift":
      return { kind: "gift", user, name: data.giftName ?? "", id: Number(data.giftId) || 0,
               coins: (data.diamondCount ?? 0) * (data.repeatCount ?? 1), count: data.repeatCount ?? 1 };
    case "like":
      return { kind: "like", user, count: data.likeCount ?? 1 };
    case "chat":
      return { kind: "chat", user, text: data.comment ?? "" };
    case "member":
      return { kind: "join", user };
    case "social":
      return data.action === "share" || data.action === "follow" ? { kind: data.action, user } : null;
    default:
      return null;
  }
}

let started = false;
// The main window forwards the practice show's events while the page lives.
export function startLiveEvents() {
  if (started || !forwards()) return;
  started = true;
  libProxy.onPracticeFrame((text) => {
    const ev = practiceEvent(text);
    if (ev) forward(ev, "practice", practiceSender(text));
  });
}
