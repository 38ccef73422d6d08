// The page's readers of what reaches it from outside, run in node: a live
// socket's messages and the keypad layout kept in the page's storage. Outside
// text keeps a lone surrogate only as U+FFFD, a number the studio cannot take
// is refused with a line that names the message, and a damaged stored layout
// is dropped with one log line while the start goes on.
import assert from "node:assert/strict";
import { test } from "node:test";

import { standInForProxy, standInForThePage } from "./page_globals.mjs";

// What the modules reach at import and while reading: the storage, and the
// shared libraries' proxy, whose log lines the tests read.
const stored = standInForThePage();
const ui = new URL("../../../../ui/", import.meta.url);
const { libProxy } = await import(new URL("lib/proxy.js", ui));
const studio = standInForProxy(libProxy, ["log", "deckLayout", "deckVideos", "libraryJobs"]);
const logged = () => studio.called("log").map(([line]) => line);
const { readLiveMessage, NO_LIVE_EVENT } = await import(new URL("lib/live_socket.js", ui));
const { readStoredLayout, startDeck, storedLayout } = await import(new URL("lib/deck_layout.js", ui));
const { wellFormed } = await import(new URL("lib/outside_text.js", ui));

test("a lone surrogate becomes U+FFFD and a whole pair stays", () => {
  const cases = [
    ["Ann \ud83d", "Ann \ufffd"],
    ["\ude00 Ann", "\ufffd Ann"],
    ["\ud83d\ude00", "\ud83d\ude00"],
    ["\ude00\ud83d", "\ufffd\ufffd"],
    ["\ud83d\ud83d\ude00", "\ufffd\ud83d\ude00"],
    ["plain", "plain"],
  ];
  for (const [text, read] of cases) assert.equal(wellFormed(text), read, JSON.stringify(text));
});

test("live messages: texts made well formed, numbers out of range refused with the message named", () => {
  const gift = (fields) => JSON.stringify({ kind: "gift", user: "Ann", name: "Rose", coins: 1, count: 1, ...fields });
  const cases = [
    [gift({ user: "Ann \ud83d" }), { ev: { kind: "gift", user: "Ann \ufffd", name: "Rose", coins: 1, count: 1 } }],
    [gift({ count: 4294967295 }), { ev: { kind: "gift", user: "Ann", name: "Rose", coins: 1, count: 4294967295 } }],
    [gift({ count: 4294967296 }), { refused: "live: a gift message was refused: its count 4294967296 is out of range" }],
    [gift({ coins: -1 }), { refused: "live: a gift message was refused: its coins -1 is out of range" }],
    [gift({ id: 2 ** 53 }), { refused: "live: a gift message was refused: its id 9007199254740992 is out of range" }],
    [gift({ count: 1.5 }), { refused: NO_LIVE_EVENT }],
    [gift({ user: 5 }), { refused: NO_LIVE_EVENT }],
    [JSON.stringify({ kind: "battle_score", left: 2 ** 32, right: 0 }),
     { refused: "live: a battle_score message was refused: its left 4294967296 is out of range" }],
    [JSON.stringify({ kind: "chat", user: "\udc00", text: "hi \ud800", first_time: true, extra: 1 }),
     { ev: { kind: "chat", user: "\ufffd", text: "hi \ufffd", first_time: true } }],
    [JSON.stringify({ kind: "like", user: "Ann" }), { refused: NO_LIVE_EVENT }],
    ["not json", { refused: NO_LIVE_EVENT }],
    ["[1]", { refused: NO_LIVE_EVENT }],
  ];
  for (const [text, read] of cases) assert.deepEqual(readLiveMessage(text), read, text);
});

test("a stored keypad layout is read like outside input", () => {
  const fresh = { model: "Stream Deck", page: 0, pages: [{ slots: [] }] };
  const key = { id: "live:beat", name: "Beat \ud83d" };
  const kept = { model: "Stream Deck XL", page: 1, pages: [{ slots: [] }, { slots: [null, key] }] };
  const read = readStoredLayout(JSON.stringify(kept));
  assert.equal(read.damage, undefined);
  assert.deepEqual(read.layout, {
    model: "Stream Deck XL", page: 1, pages: [{ slots: [] }, { slots: [null, { id: "live:beat", name: "Beat \ufffd" }] }],
  });
  assert.deepEqual(readStoredLayout(null), { layout: fresh });
  const damaged = [
    [{ page: 0, pages: [{}] }, "a page without its list of keys"],
    [{ page: 0, pages: [null] }, "a page that is no page"],
    [{ page: 0, pages: [{ slots: {} }] }, "a page without its list of keys"],
    [{ page: 0, pages: [{ slots: [5] }] }, "a key that is no key"],
    [{ page: 0, pages: [{ slots: [{ id: "x" }] }] }, "a key that is no key"],
    [{ page: 0, pages: [{ slots: new Array(65).fill(null) }] }, "a page of 65 keys"],
    [{ page: 0, pages: [] }, "0 pages"],
    [{ page: 0, pages: new Array(6).fill({ slots: [] }) }, "6 pages"],
    [{ page: 1, pages: [{ slots: [] }] }, "a page number out of range"],
    [{ page: -1, pages: [{ slots: [] }] }, "a page number out of range"],
    [{ page: 0 }, "no list of pages"],
    [null, "no list of pages"],
  ];
  for (const [layout, damage] of damaged) {
    assert.deepEqual(readStoredLayout(JSON.stringify(layout)), { layout: fresh, damage }, JSON.stringify(layout));
  }
  assert.deepEqual(readStoredLayout("{"), { layout: fresh, damage: "it does not parse" });
});

test("a damaged kept layout is dropped with one log line", async () => {
  stored.set("zarnell.deck.layout", JSON.stringify({ page: 0, pages: [{}] }));
  studio.calls.length = 0;
  assert.deepEqual(storedLayout(), { model: "Stream Deck", page: 0, pages: [{ slots: [] }] });
  assert.deepEqual(storedLayout(), { model: "Stream Deck", page: 0, pages: [{ slots: [] }] });
  await Promise.resolve();
  assert.deepEqual(logged(), ["deck: the kept keypad layout was dropped: a page without its list of keys"]);
  assert.equal(stored.has("zarnell.deck.layout"), false);
});

test("the main window's keypad start goes on over a damaged kept layout", async () => {
  stored.set("zarnell.deck.layout", JSON.stringify({ page: 0, pages: [{ slots: "none" }] }));
  studio.calls.length = 0;
  studio.answers.set("libraryJobs", { items: [] });
  startDeck();
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(studio.called("deckLayout")[0], [[{ slots: [] }], 0]);
  assert.deepEqual(logged(), ["deck: the kept keypad layout was dropped: a page without its list of keys"]);
  assert.deepEqual(studio.called("deckVideos"), [[[], false]], "the videos are offered after the damaged layout");
});
