// Phone cameras: a session the phone joins by its code or by scanning the
// QR picture of its join address, the phone's lane once it is connected
// (connection, path, microphone level, a pad to tap where it focuses), a
// phone's request for its second camera answered with a session of its
// own, and the phones paired before. Sessions live as long as the main
// window: leaving the section keeps their signalling going.
import { act, button, fill, group, h, inlineNote, listView } from "../../components/index.js";
import { failureText } from "../../lib/bridge.js";
import { carrySignals, cameraOfLane, joinCode } from "../../lib/phone_signal.js";
import { drawQr } from "../../lib/qr.js";
import { guestLanes } from "./guests.js";
import { phonesProxy } from "./proxy.js";

// Lane 0 is the streamer's own phone; a second camera takes a free lane after it.
const MAIN_LANE = 0;
const LANES = [0, 1, 2, 3];
const PAD_REFRESH_MS = 500;

const sessions = new Map(); // lane → session entry
let redraw = null; // the mounted view's redraw of one lane's card, or of all
let rereadPairings = null; // the mounted view's new read of the paired phones

const changed = (entry) => redraw?.(entry);

// Drops the keys the studio's commands take as absent.
const present = (object) => Object.fromEntries(Object.entries(object).filter(([, value]) => value !== null && value !== undefined));

function carry(entry) {
  const sessionId = entry.record.sessionId;
  const lane = entry.lane;
  entry.stop = carrySignals({
    lane,
    poll: (after, wait) => phonesProxy.pollPhone(sessionId, after, wait),
    answer: async (offer) => {
      const { sdp } = await phonesProxy.answerPhone(offer, entry.record.iceServers, lane);
      await phonesProxy.sendToPhone(sessionId, { type: "answer", sdp });
    },
    send: (msg) => phonesProxy.sendToPhone(sessionId, present(msg)),
    candidate: (msg) => phonesProxy.phoneCandidate(present({ candidate: msg.candidate, sdpMid: msg.sdpMid, sdpMLineIndex: msg.sdpMLineIndex, lane })),
    bye: () => phonesProxy.closeLane(lane),
    onPoll: (poll) => {
      // A phone that joins is paired by it: the list shows it from then on.
      const joined = poll.phone && poll.phone.pairingId !== entry.phone?.pairingId;
      entry.phone = poll.phone;
      if (joined) rereadPairings?.();
      entry.problem = null;
      changed(entry);
    },
    onError: (failure, final) => {
      entry.problem = final ? "This session has ended on the service. Start a new one." : failureText(failure);
      changed(entry);
    },
    isFinal: (failure) => failure?.status === 404,
  });
}

function track(lane, record, { second = false } = {}) {
  const entry = { lane, record, second, state: null, reason: null, path: null, level: null, phone: null, problem: null, stop: null };
  entry.validUntil = Date.now() + Math.max(0, record.expiresAt - record.serverNow);
  sessions.set(lane, entry);
  carry(entry);
  changed(null);
  return entry;
}

async function startPhone() {
  if (sessions.has(MAIN_LANE)) return sessions.get(MAIN_LANE);
  return track(MAIN_LANE, await phonesProxy.startPhone(MAIN_LANE));
}

async function stopPhone(entry) {
  entry.stop?.();
  sessions.delete(entry.lane);
  changed(null);
  await phonesProxy.closeLane(entry.lane);
  await phonesProxy.stopPhone(entry.record.sessionId);
}

async function newCode(entry) {
  const code = await phonesProxy.newCode(entry.record.sessionId);
  Object.assign(entry.record, { joinUrl: code.joinUrl, expiresAt: code.expiresAt, serverNow: code.serverNow });
  entry.validUntil = Date.now() + Math.max(0, code.expiresAt - code.serverNow);
  changed(entry);
}

// The phone asked for its second camera: a session of its own on a free
// lane, whose code goes to the phone over its control channel.
async function secondCamera({ lane, facing }) {
  const taken = new Set([...sessions.keys(), ...(await guestLanes().catch(() => []))]);
  const free = LANES.find((candidate) => candidate !== MAIN_LANE && !taken.has(candidate));
  const asking = sessions.get(lane);
  if (free === undefined) {
    if (asking) asking.problem = "No free lane for the phone's second camera.";
    changed(asking ?? null);
    return;
  }
  const record = await phonesProxy.startPhone(free, true);
  const entry = track(free, record, { second: true });
  entry.facing = facing ?? null;
  const sent = await phonesProxy.sendSecondCode(lane, joinCode(record.joinUrl));
  if (!sent && asking) {
    asking.problem = "The phone did not get the second camera's code; it can scan it instead.";
    changed(asking);
  }
}

// The studio's word on each lane, heard for the life of the window.
let heard = false;
function listen() {
  if (heard) return;
  heard = true;
  const onLane = (payload, apply) => {
    const entry = sessions.get(payload.lane);
    if (!entry) return;
    apply(entry);
    changed(entry);
  };
  phonesProxy.onLaneState((payload) => onLane(payload, (entry) => Object.assign(entry, { state: payload.state, reason: payload.reason })));
  phonesProxy.onLanePath((payload) => onLane(payload, (entry) => (entry.path = payload)));
  phonesProxy.onMicLevel((payload) => onLane(payload, (entry) => (entry.level = payload.level)));
  phonesProxy.onPhoneControl((payload) => {
    if (payload.type === "second") secondCamera(payload).catch((failure) => onLane(payload, (entry) => (entry.problem = failureText(failure))));
  });
}

const STATE_WORDS = {
  new: "Waiting for the phone",
  connecting: "Connecting",
  connected: "Connected",
  disconnected: "Connection lost; waiting for it to come back",
  failed: "The connection failed",
  closed: "Closed",
};

function stateText(entry) {
  if (!entry.state) return entry.phone ? `${entry.phone.label || "A phone"} joined; connecting` : "Waiting for the phone to join";
  const words = STATE_WORDS[entry.state] ?? entry.state;
  return entry.reason ? `${words}: ${entry.reason}` : words;
}

function pathText(path) {
  if (!path) return "Not known yet";
  const how = path.direct ? "Direct, on your network" : "Through the internet";
  return `${how} (this computer ${path.local.split(" ")[0]}, phone ${path.remote.split(" ")[0]})`;
}

function expiryText(entry) {
  const minutes = Math.ceil((entry.validUntil - Date.now()) / 60000);
  return minutes > 0 ? `The code is good for ${minutes} min.` : "The code has run out: make a new one.";
}

// A pad in the output's shape: a tap there asks the phone on the output to focus on that point.
function focusPad(note) {
  const canvas = h("canvas", { class: "phone-focus", id: "phone-focus", width: 90, height: 160, tabindex: "0",
    role: "button", "aria-label": "Tap where the phone should focus" });
  const copy = () => {
    const output = document.getElementById("output-canvas");
    if (output?.width) canvas.getContext("2d").drawImage(output, 0, 0, canvas.width, canvas.height);
  };
  const timer = setInterval(copy, PAD_REFRESH_MS);
  const focusAt = (x, y) => act(null, note, async () => {
    const sent = await phonesProxy.focusAt(x, y);
    if (!sent) note.info("No phone camera is under that point of the output.");
  });
  canvas.addEventListener("click", (event) => {
    const box = canvas.getBoundingClientRect();
    focusAt((event.clientX - box.left) / box.width, (event.clientY - box.top) / box.height);
  });
  canvas.addEventListener("keydown", (event) => (event.key === "Enter" || event.key === " ") && focusAt(0.5, 0.5));
  return { element: canvas, stop: () => clearInterval(timer) };
}

// One session's card: its code and QR picture until the phone joins, then the lane's statistics.
function sessionCard(entry, note) {
  const lane = entry.lane;
  const qr = h("canvas", { class: "phone-qr", id: `phone-qr-${lane}`, role: "img" });
  const code = h("code", { class: "phone-code", id: `phone-code-${lane}` });
  const link = h("a", { id: `phone-link-${lane}`, class: "phone-link", target: "_blank", rel: "noreferrer" });
  const expiry = h("p", { class: "note", id: `phone-expiry-${lane}` });
  const state = h("dd", { id: `phone-state-${lane}` });
  const path = h("dd", { id: `phone-path-${lane}` });
  const meter = h("meter", { id: `phone-level-${lane}`, min: 0, max: 1, value: 0, "aria-label": "Phone microphone level" });
  const phone = h("dd", { id: `phone-name-${lane}` });
  const problem = h("p", { class: "note note-error", id: `phone-problem-${lane}`, hidden: true });
  const again = button("New code", { id: `phone-new-code-${lane}` });
  again.addEventListener("click", () => act(again, note, () => newCode(entry)));
  const stop = button("Stop", { id: `phone-stop-${lane}`, kind: "danger", label: `Stop the phone on ${cameraOfLane(lane)}` });
  stop.addEventListener("click", () => act(stop, note, () => stopPhone(entry)));
  const pad = focusPad(note);
  const title = entry.second ? `Second camera (${cameraOfLane(lane)})` : `Your phone (${cameraOfLane(lane)})`;

  const element = h("div", { class: "phone-card", id: `phone-lane-${lane}`, "data-lane": String(lane) },
    h("h3", {}, title),
    h("div", { class: "row phone-join" }, qr, h("div", { class: "phone-join-text" },
      h("p", {}, "On the phone, scan the picture, or open the link and enter the code:"),
      h("p", {}, "Code: ", code), link, expiry, again)),
    h("dl", { class: "phone-stats" }, h("dt", {}, "Phone"), phone, h("dt", {}, "Connection"), state, h("dt", {}, "Path"), path,
      h("dt", {}, "Microphone"), h("dd", {}, meter)),
    h("div", { class: "row" }, pad.element, h("p", { class: "note" }, "Tap the picture where the phone should focus.")),
    problem, h("div", { class: "row row-end" }, stop));

  let drawn = null;
  const update = () => {
    const url = entry.record.joinUrl;
    if (url !== drawn) {
      drawn = url;
      code.textContent = joinCode(url);
      link.textContent = url;
      link.href = url;
      qr.setAttribute("aria-label", `QR picture of ${url}`);
      try {
        drawQr(qr, url, { scale: 4 });
      } catch (failure) {
        problem.textContent = failure.message;
        problem.hidden = false;
      }
    }
    expiry.textContent = expiryText(entry);
    state.textContent = stateText(entry);
    path.textContent = pathText(entry.path);
    meter.value = entry.level ?? 0;
    phone.textContent = entry.phone ? entry.phone.label || "A phone" : "None yet";
    problem.textContent = entry.problem ?? "";
    problem.hidden = !entry.problem;
  };
  update();
  return { element, update, stop: pad.stop };
}

function pairingRow(pairing, refresh, note) {
  const forget = button("Forget", { id: `pairing-forget-${pairing.pairingId}`, label: `Forget ${pairing.label || "this phone"}` });
  forget.addEventListener("click", () => act(forget, note, async () => {
    await phonesProxy.forgetPhone(pairing.pairingId);
    await refresh();
  }));
  const seen = pairing.connected ? "connected now" : pairing.lastSeenAt ? `last seen ${new Date(pairing.lastSeenAt).toLocaleString()}` : "not seen yet";
  return h("div", { class: "row pairing-row" }, h("span", { class: "pairing-label" }, pairing.label || "A phone"),
    h("span", { class: "note" }, seen), h("span", { class: "spacer" }), forget);
}

export function mountCamera() {
  listen();
  const note = inlineNote({ id: "phone-note" });
  const cards = h("div", { class: "phone-cards", id: "phone-cards" });
  const start = button("Connect a phone", { id: "phone-start", kind: "primary" });
  const pairings = listView("Paired phones", { id: "phone-pairings", empty: "No phone paired yet." });
  const shown = new Map(); // lane → card

  const refreshPairings = async () => {
    const list = await phonesProxy.pairings();
    pairings.show(list, (pairing) => pairingRow(pairing, refreshPairings, note));
  };
  start.addEventListener("click", () => act(start, note, startPhone));

  const drawAll = () => {
    for (const [lane, card] of shown)
      if (!sessions.has(lane)) {
        card.stop();
        card.element.remove();
        shown.delete(lane);
      }
    for (const [lane, entry] of [...sessions].sort(([a], [b]) => a - b))
      if (!shown.has(lane)) {
        const card = sessionCard(entry, note);
        shown.set(lane, card);
        cards.append(card.element);
      }
    start.hidden = sessions.has(MAIN_LANE);
    if (!sessions.size) fill(cards, h("p", { class: "list-empty" }, "No phone connected. Connect one to use it as a camera."));
    else cards.querySelector(".list-empty")?.remove();
  };
  redraw = (entry) => (entry ? shown.get(entry.lane)?.update() : drawAll());
  rereadPairings = () => refreshPairings().catch((failure) => note.error(failure));
  const ticker = setInterval(() => shown.forEach((card) => card.update()), 30000);
  drawAll();
  refreshPairings().catch((failure) => note.error(failure));

  const element = h("div", { class: "phones-camera" },
    group("Phone camera", h("div", { class: "row" }, start), cards),
    group("Paired phones", pairings.element),
    note.element);
  return {
    element,
    stop: () => {
      redraw = null;
      rereadPairings = null;
      clearInterval(ticker);
      shown.forEach((card) => card.stop());
    },
  };
}
