// The decisions the pages make on their own, run in node: the camera look's
// values, the keypad grids and the layout the studio is handed, the live
// socket's pauses between tries, the road of a live event to the show and the
// stage rules, a stage rule's typed values, the newest-value sender of the
// sliders, and the lists the pages offer, which come from the studio's
// records (lib/vocabularies.js, written by the build).
import assert from "node:assert/strict";
import { test } from "node:test";

import { standInForProxy, standInForThePage } from "./page_globals.mjs";

// What the modules reach: the storage, the shared libraries' proxy (the calls
// kept, each answered by `studio.answers`), and a socket class that the test
// opens and closes.
const stored = standInForThePage();
const ui = new URL("../../../../ui/", import.meta.url);
const { libProxy } = await import(new URL("lib/proxy.js", ui));
const studio = standInForProxy(libProxy, ["log", "deckLayout", "showEvent", "stageEvent"]);
const sockets = [];
globalThis.WebSocket = class {
  constructor(url) {
    this.url = url;
    this.closed = false;
    sockets.push(this);
  }
  close() {
    this.closed = true;
  }
};

const look = await import(new URL("lib/look.js", ui));
const { COLUMNS, MODELS, modelNamed, saveLayout } = await import(new URL("lib/deck_layout.js", ui));
const { LiveConnection } = await import(new URL("lib/live_socket.js", ui));
const events = await import(new URL("lib/live_events.js", ui));
const vocabularies = await import(new URL("lib/vocabularies.js", ui));
const { latest } = await import(new URL("lib/latest.js", ui));
const { cooldownMsOf, whenOf } = await import(new URL("sections/powers/rule_values.js", ui));
const sceneKinds = await import(new URL("sections/scenes/kinds.js", ui));

const settle = () => new Promise((resolve) => setImmediate(resolve));

test("the look: zoom and its rectangle around the output's centre, crop, key colour", () => {
  const zooms = [
    [100, { x: 0, y: 0, w: 1080, h: 1920 }],
    [150, { x: -270, y: -480, w: 1620, h: 2880 }],
    [300, { x: -1080, y: -1920, w: 3240, h: 5760 }],
    [133, { x: -178, y: -317, w: 1436, h: 2554 }],
  ];
  for (const [zoom, rect] of zooms) {
    assert.deepEqual(look.rectFor(zoom), rect, `zoom ${zoom}`);
    assert.equal(look.zoomOf(rect), zoom, `zoom of ${zoom}'s rectangle`);
  }
  const read = [[undefined, 100], [{ w: 540 }, 100], [{ w: 10000 }, 300], [{ w: 1085 }, 100], [{ w: 1091 }, 101]];
  for (const [rect, zoom] of read) assert.equal(look.zoomOf(rect), zoom, JSON.stringify(rect));

  const crops = [[undefined, 0], [0, 0], [2550, 25.5], [10000, 100]];
  for (const [value, percent] of crops) {
    assert.equal(look.cropPercent(value), percent);
    if (value !== undefined) assert.equal(look.cropValue(percent), value);
  }
  assert.equal(look.cropValue("12.5"), 1250);

  const hexes = [
    [[0, 255, 0], "#00ff00"], [[18, 52, 86], "#123456"], [[300, -5, 7.9], "#ff0007"],
    [[1, 2], "#00ff00"], [null, "#00ff00"], ["#123456", "#00ff00"],
  ];
  for (const [color, hex] of hexes) assert.equal(look.hexOf(color), hex, JSON.stringify(color));
  const colors = [["#00FF00", [0, 255, 0]], ["#123456", [18, 52, 86]], ["123456", null], ["#12345", null], ["#12345g", null], [undefined, null]];
  for (const [hex, color] of colors) assert.deepEqual(look.colorOf(hex), color, String(hex));
});

test("the look the controls edit: defaults filled in, the green key left out", () => {
  assert.deepEqual(look.DEFAULT_LOOK, {
    rect: { x: 0, y: 0, w: 1080, h: 1920 }, crop: { left: 0, top: 0, right: 0, bottom: 0 }, rotation: 0,
    flip_h: false, flip_v: false, brightness: 0, contrast: 0, saturation: 0, gamma: 0,
  });
  const kept = look.plainLook({ rect: { x: 1, y: 2, w: 3, h: 4 }, crop: { top: 500 }, rotation: 90, flip_h: 1,
    brightness: -20, gamma: 5, green: { on: true, color: [0, 255, 0] } });
  assert.deepEqual(kept, {
    rect: { x: 1, y: 2, w: 3, h: 4 }, crop: { left: 0, top: 500, right: 0, bottom: 0 }, rotation: 90,
    flip_h: true, flip_v: false, brightness: -20, contrast: 0, saturation: 0, gamma: 5,
  });
});

test("every keypad the studio knows has a grid, and an unknown name gives the first", () => {
  assert.deepEqual(MODELS.map(({ name, keys }) => ({ name, keys })), vocabularies.KEYPAD_MODELS);
  for (const model of MODELS) {
    assert.ok(Number.isInteger(model.columns), `${model.name} (${model.keys} keys) has no grid in COLUMNS`);
    assert.ok(model.keys % model.columns === 0 || model.keys < model.columns, `${model.name}: ${model.keys} keys in ${model.columns} columns`);
  }
  assert.equal(new Set(MODELS.map(({ name }) => name)).size, MODELS.length);
  assert.ok(Object.keys(COLUMNS).every((keys) => MODELS.some((model) => model.keys === Number(keys))), "a grid for no keypad");
  for (const name of ["no such keypad", undefined, ""]) assert.equal(modelNamed(name), MODELS[0]);
  assert.equal(modelNamed("Stream Deck XL").columns, 8);
});

test("a layout is handed over without each page's trailing empty keys, and kept once taken", async () => {
  const key = (id) => ({ id, name: id });
  const cases = [
    [[{ slots: [key("a"), null, key("b"), null, null] }], [{ slots: [key("a"), null, key("b")] }]],
    [[{ slots: [null, null] }, { slots: [] }], [{ slots: [] }, { slots: [] }]],
    [[{ slots: [null, key("c")] }], [{ slots: [null, key("c")] }]],
  ];
  for (const [pages, sent] of cases) {
    studio.calls.length = 0;
    const layout = { model: "Stream Deck", page: 0, pages };
    await saveLayout(layout);
    assert.deepEqual(studio.called("deckLayout"), [[sent, 0]]);
    assert.deepEqual(JSON.parse(stored.get("zarnell.deck.layout")), layout, "the page keeps its own keys as they were");
  }
  stored.clear();
  studio.answers.set("deckLayout", () => Promise.reject("no keypad"));
  await assert.rejects(saveLayout({ model: "Stream Deck", page: 0, pages: [{ slots: [] }] }));
  assert.equal(stored.size, 0, "a layout the studio refused is not kept");
  studio.answers.delete("deckLayout");
});

test("the live socket: the first failure goes back, later ones wait twice as long each time up to 30 s", async (t) => {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  let tries = 0;
  let failing = true;
  const connection = new LiveConnection({
    address: async () => {
      tries++;
      if (failing) throw "no LIVE";
      return { url: "ws://127.0.0.1:1/live", uniqueId: "ana" };
    },
  });
  const states = [];
  connection.watch((state) => states.push(state));

  await assert.rejects(connection.connect(null), (failure) => failure === "no LIVE");
  assert.deepEqual(connection.state, { state: "off", failure: "no LIVE" });
  t.mock.timers.tick(60000);
  await settle();
  assert.equal(tries, 1, "a refused first try is not tried again");

  failing = false;
  await connection.connect("ana");
  const socket = sockets.at(-1);
  socket.onopen();
  assert.deepEqual(connection.state, { state: "connected", handle: "ana" });
  failing = true;
  // Each drop or failed try waits: 1, 2, 4, 8, 16, 30, 30 seconds.
  socket.onclose();
  const waited = [];
  for (let round = 0; round < 7; round++) {
    assert.equal(connection.state.state, "waiting");
    waited.push(connection.state.seconds);
    const before = tries;
    t.mock.timers.tick(connection.state.seconds * 1000 - 1);
    await settle();
    assert.equal(tries, before, "tried again before the pause ended");
    t.mock.timers.tick(1);
    await settle();
    assert.equal(tries, before + 1);
  }
  assert.deepEqual(waited, [1, 2, 4, 8, 16, 30, 30]);
  assert.equal(connection.state.failure, "no LIVE");

  // A connection that opens starts the pauses again from one second.
  failing = false;
  t.mock.timers.tick(connection.state.seconds * 1000);
  await settle();
  sockets.at(-1).onopen();
  sockets.at(-1).onclose();
  assert.deepEqual([connection.state.state, connection.state.seconds], ["waiting", 1]);

  // Once stopped, nothing is tried again and a late close changes nothing.
  const last = tries;
  connection.disconnect();
  t.mock.timers.tick(60000);
  await settle();
  assert.equal(tries, last);
  assert.deepEqual(connection.state, { state: "off" });
  assert.ok(states.some((state) => state.state === "connecting" && state.handle === "ana"));
});

test("practice frames in the show's form, and their viewers", () => {
  const frame = (event, data) => JSON.stringify({ event, data });
  const user = { nickname: "Ana", uniqueId: "ana.b", id: "123", profilePictureUrl: "https://p/a.jpg" };
  const cases = [
    [frame("gift", { user, giftName: "Rose", giftId: "5655", diamondCount: 5, repeatCount: 3 }),
     { kind: "gift", user: "Ana", name: "Rose", id: 5655, coins: 15, count: 3 }],
    [frame("gift", { user: { uniqueId: "bo" } }), { kind: "gift", user: "bo", name: "", id: 0, coins: 0, count: 1 }],
    [frame("like", { user, likeCount: 7 }), { kind: "like", user: "Ana", count: 7 }],
    [frame("like", {}), { kind: "like", user: "", count: 1 }],
    [frame("chat", { user, comment: "hi" }), { kind: "chat", user: "Ana", text: "hi" }],
    [frame("member", { user }), { kind: "join", user: "Ana" }],
    [frame("social", { user, action: "share" }), { kind: "share", user: "Ana" }],
    [frame("social", { user, action: "follow" }), { kind: "follow", user: "Ana" }],
    [frame("social", { user, action: "wave" }), null],
    [frame("roomUser", { viewerCount: 3 }), null],
    ["not json", null],
  ];
  for (const [text, ev] of cases) assert.deepEqual(events.practiceEvent(text), ev, text);

  const senders = [
    [frame("chat", { user }), { userId: "123", handle: "ana.b", avatar: "https://p/a.jpg" }],
    [frame("chat", { user: { id: "12a", uniqueId: "practice-ana" } }), {}],
    [frame("chat", { user: { id: 5, uniqueId: "a" } }), { userId: "5" }],
    [frame("chat", {}), null],
    ["{", null],
  ];
  for (const [text, sender] of senders) assert.deepEqual(events.practiceSender(text), sender, text);
});

test("a live event goes to the show when it is a show kind and to the stage rules in their form", async () => {
  studio.answers.set("showEvent", true);
  studio.answers.set("stageEvent", (event) => [`fired by ${event.kind}`]);
  const cases = [
    [{ kind: "gift", user: "Ana", name: "Rose", id: 5655, coins: 2, count: 0 }, true,
     { kind: "gift", gift: 5655, coins: 2, count: 1 }],
    [{ kind: "gift", user: "Ana", coins: 6, count: 3 }, true, { kind: "gift", gift: 0, coins: 6, count: 3 }],
    [{ kind: "like", user: "Ana", count: 9 }, true, { kind: "like", count: 9 }],
    [{ kind: "share", user: "Ana" }, true, { kind: "share" }],
    [{ kind: "follow", user: "Ana" }, false, { kind: "follow" }],
    [{ kind: "chat", user: "Ana", text: "Hello" }, true, { kind: "chat", text: "Hello" }],
    [{ kind: "join", user: "Ana" }, true, null],
    [{ kind: "battle_start" }, true, null],
    // A battle ends won or lost by its last score; even, or with no score, it fires nothing.
    [{ kind: "battle_score", left: 3, right: 1 }, true, null],
    [{ kind: "battle_end" }, true, { kind: "battle_win" }],
    [{ kind: "battle_end" }, true, null],
    [{ kind: "battle_score", left: 1, right: 4 }, true, null],
    [{ kind: "battle_end" }, true, { kind: "battle_lose" }],
    [{ kind: "battle_score", left: 2, right: 2 }, true, null],
    [{ kind: "battle_end" }, true, null],
  ];
  const heard = [];
  const stop = events.watchFeed((item) => heard.push(item));
  for (const [ev, toShow, stage] of cases) {
    studio.calls.length = 0;
    const item = await events.forward(ev, "panel");
    const name = JSON.stringify(ev);
    assert.deepEqual(studio.called("showEvent"), toShow ? [[ev]] : [], name);
    assert.deepEqual(studio.called("stageEvent"), stage ? [[stage]] : [], name);
    assert.deepEqual([item.accepted, item.fired, item.error], [toShow, stage ? [`fired by ${stage.kind}`] : null, null], name);
  }
  stop();
  assert.equal(heard.length, cases.length);
  assert.deepEqual(events.feedSoFar().slice(0, 2).map((item) => item.ev), [cases.at(-1)[0], cases.at(-2)[0]]);

  studio.answers.set("showEvent", () => Promise.reject("no show runs"));
  const refused = await events.forward({ kind: "like", user: "Ana", count: 1 }, "live");
  assert.deepEqual([refused.accepted, refused.fired, refused.error], [false, null, "no show runs"]);
  studio.answers.delete("showEvent");
  studio.answers.delete("stageEvent");
});

test("a stage rule's typed values: whole numbers where the studio counts, empty fields left out", () => {
  const cases = [
    ["gift", { giftId: " 5655 ", minCount: "", minCoins: "100" }, { kind: "gift", giftId: 5655, minCoins: 100 }],
    ["gift", {}, { kind: "gift" }],
    ["gift", { giftId: "56a" }, "Gift id (empty: any gift) must be a whole number."],
    ["likes", { likes: "-5" }, "Likes must be a whole number."],
    ["likes", { windowMs: "1.5" }, "Within milliseconds must be a whole number."],
    ["chat_word", { word: "  Hello there " }, { kind: "chat_word", word: "Hello there" }],
    ["chat_word", { word: "42" }, { kind: "chat_word", word: "42" }],
    ["section", { name: "chorus" }, { kind: "section", name: "chorus" }],
    ["stage", { id: "main-stage" }, { kind: "stage", id: "main-stage" }],
    ["bpm_over", { n: "128" }, { kind: "bpm_over", n: 128 }],
    ["follow", { word: "ignored" }, { kind: "follow" }],
    ["no_such_kind", {}, { kind: "no_such_kind" }],
  ];
  for (const [kind, typed, read] of cases) {
    const name = `${kind} ${JSON.stringify(typed)}`;
    const reading = () => whenOf(kind, (key) => typed[key] ?? "");
    if (typeof read === "string") assert.throws(reading, (thrown) => thrown === read, name);
    else assert.deepEqual(reading(), read, name);
  }
  const cooldowns = [["3", 3000], ["0", 0], ["", 0], ["0.25", 250], ["1.0004", 1000], [" 2 ", 2000], ["-1", null], ["soon", null], ["Infinity", null]];
  for (const [text, ms] of cooldowns) {
    if (ms === null) assert.throws(() => cooldownMsOf(text), (thrown) => thrown === "The cool-down must be a number of seconds.", text);
    else assert.equal(cooldownMsOf(text), ms, text);
  }
});

test("a slider sends one value at a time, and only the newest of those set meanwhile", async () => {
  const sent = [];
  const replies = [];
  const send = latest((value) => {
    sent.push(value);
    return new Promise((resolve, reject) => replies.push({ resolve, reject }));
  });
  send(1);
  send(2);
  send(3);
  assert.deepEqual(sent, [1], "a second value went while the first was on its way");
  replies.shift().resolve();
  await settle();
  assert.deepEqual(sent, [1, 3]);
  // A refused value does not stop the next.
  send(4);
  replies.shift().reject("refused");
  await settle();
  assert.deepEqual(sent, [1, 3, 4]);
  replies.shift().resolve();
  await settle();
  send(5);
  assert.deepEqual(sent, [1, 3, 4, 5], "with nothing on its way a value goes at once");
});

test("the lists the pages offer are the studio's own", () => {
  const kinds = (list) => list.map(({ kind }) => kind);
  // The stage rules' triggers, each trigger's values read as whole numbers or text.
  assert.deepEqual(kinds(vocabularies.STAGE_TRIGGERS), ["gift", "follow", "share", "likes", "chat_word", "battle_win",
    "battle_lose", "stage", "section", "track_change", "deck_key", "beat", "bpm_over", "hands"]);
  const values = Object.fromEntries(vocabularies.STAGE_TRIGGERS.map(({ kind, values }) =>
    [kind, values.map(({ key, type }) => `${key}:${type}`)]));
  assert.deepEqual(values.gift, ["giftId:u64", "minCount:u32", "minCoins:u64"]);
  assert.deepEqual(values.stage, ["id:text"]);
  assert.deepEqual(values.section, ["name:text"]);
  for (const { kind, label, values: each } of vocabularies.STAGE_TRIGGERS) {
    assert.ok(label, kind);
    for (const value of each) assert.ok(value.label, `${kind}.${value.key}`);
  }
  // The show's kinds, which the live socket and the rehearsal read; a follow goes to the rules only.
  assert.deepEqual(events.SHOW_KINDS, ["gift", "like", "share", "join", "chat", "battle_start", "battle_score", "battle_end"]);
  assert.deepEqual(events.EVENT_KINDS.map(({ kind }) => kind), [...events.SHOW_KINDS, "follow"]);
});

test("the scene editor colours each item kind the studio keeps, and lists those without a picker of their own", () => {
  assert.deepEqual(Object.keys(sceneKinds.KINDS), vocabularies.SCENE_ITEM_KINDS.map(({ kind }) => kind));
  for (const [kind, { label, color }] of Object.entries(sceneKinds.KINDS)) {
    assert.ok(label, kind);
    assert.match(color ?? "", /^#[0-9a-f]{6}$/, `${kind} has no colour`);
  }
  assert.deepEqual(sceneKinds.PLAIN_KINDS, ["camera", "text", "chat", "gifts", "goal", "likes", "followers", "clock", "stage", "world"]);
});

test("each named list the pages offer holds each value once, with its words", () => {
  const named = { CUE_STARTS: "value", SHOW_MODES: "value", SHOW_SWITCHES: "name", OUTPUT_MODES: "value", POWER_ENTRIES: "value",
    OVERLAY_SECTIONS: "value", NICKNAME_STYLES: "value", BATTLE_STYLES: "value", UPLOAD_KINDS: "value", ASPECTS: "value",
    CAPTION_LANGUAGES: "value", MIXER_CHANNELS: "name", DUCKING_RULES: "rule", TRANSITIONS: "value" };
  for (const [list, key] of Object.entries(named)) {
    const entries = vocabularies[list];
    assert.ok(entries?.length, `${list} is empty`);
    assert.equal(new Set(entries.map((entry) => entry[key])).size, entries.length, `${list} repeats a value`);
    for (const entry of entries) assert.equal(Object.values(entry).filter((text) => text).length, 2, `${list}: ${JSON.stringify(entry)}`);
  }
});
