// Podcast guests: a guest is invited by a link (also as a QR picture) and
// joins from their phone on a lane of their own (their seat, shown as the
// camera it gives); each guest's voice has a volume and an on-air switch,
// an invite that ran out gets a new link, and a guest can be removed. Each
// guest's signalling runs for the life of the main window.
import { act, button, group, h, inlineNote, listView, slider, textField, toggle } from "../../components/index.js";
import { failureText } from "../../lib/bridge.js";
import { carrySignals } from "../../lib/phone_signal.js";
import { drawQr } from "../../lib/qr.js";
import { phonesProxy } from "./proxy.js";

const LIST_REFRESH_MS = 3000;

const carried = new Map(); // guestId → stop
const links = new Map(); // guestId → the newest invite link
const lanes = new Map(); // lane → guestId, for the studio's lane events
const problems = new Map(); // guestId → the newest signalling failure
let redraw = null;

// The lanes the guests hold now.
export async function guestLanes() {
  return (await phonesProxy.guests()).map((guest) => guest.lane);
}

const present = (object) => Object.fromEntries(Object.entries(object).filter(([, value]) => value !== null && value !== undefined));

function carry(guestId, lane) {
  if (carried.has(guestId)) return;
  lanes.set(lane, guestId);
  carried.set(guestId, carrySignals({
    lane,
    poll: (after, wait) => phonesProxy.pollGuest(guestId, after, wait),
    // The studio posts its answer to the guest's phone itself.
    answer: (offer) => phonesProxy.answerGuest(guestId, offer),
    send: (msg) => phonesProxy.sendToGuest(guestId, present(msg)),
    candidate: (msg) => phonesProxy.phoneCandidate(present({ candidate: msg.candidate, sdpMid: msg.sdpMid, sdpMLineIndex: msg.sdpMLineIndex, lane })),
    bye: () => phonesProxy.linkGuest(guestId, false),
    onPoll: () => problems.delete(guestId),
    onError: (failure) => {
      problems.set(guestId, failureText(failure));
      redraw?.();
    },
    // The guest was removed meanwhile.
    isFinal: (failure) => failure?.code === "not_found",
  }));
}

function forget(guestId) {
  carried.get(guestId)?.();
  carried.delete(guestId);
  links.delete(guestId);
  problems.delete(guestId);
  for (const [lane, id] of lanes) if (id === guestId) lanes.delete(lane);
}

// The guest's phone connection as the studio reports it on the guest's lane.
let heard = false;
function listen() {
  if (heard) return;
  heard = true;
  phonesProxy.onLaneState(({ state, lane }) => {
    const guestId = lanes.get(lane);
    if (!guestId) return;
    if (state === "connected" || state === "disconnected" || state === "failed")
      phonesProxy.linkGuest(guestId, state === "connected").then(() => redraw?.(), () => {});
  });
}

const STATE_WORDS = { invited: "Invited", joined: "On the call", away: "Away (their phone dropped)", expired: "The invite ran out" };

function inviteLink(guestId) {
  const url = links.get(guestId);
  if (!url) return null;
  const qr = h("canvas", { class: "phone-qr", id: `guest-qr-${guestId}`, role: "img", "aria-label": `QR picture of ${url}` });
  try {
    drawQr(qr, url, { scale: 3 });
  } catch {
    qr.hidden = true;
  }
  const copy = button("Copy link", { id: `guest-copy-${guestId}` });
  copy.addEventListener("click", () => navigator.clipboard?.writeText(url));
  return h("div", { class: "row phone-join" }, qr, h("div", { class: "phone-join-text" },
    h("a", { class: "phone-link", id: `guest-link-${guestId}`, href: url, target: "_blank", rel: "noreferrer" }, url), copy));
}

function guestRow(guest, refresh, note) {
  const id = guest.guestId;
  const who = guest.name || "Guest";
  const live = toggle("On air", {
    id: `guest-live-${id}`, checked: guest.live,
    onchange: (on) => act(live.input, note, async () => (await phonesProxy.setLive(id, on), await refresh())),
  });
  live.input.setAttribute("aria-label", `${who} on air`);
  const volume = slider(`Volume of ${who}`, {
    id: `guest-volume-${id}`, value: guest.volume, unit: "%",
    onchange: (level) => act(null, note, () => phonesProxy.setVolume(id, level)),
  });
  const remove = button("Remove", { id: `guest-remove-${id}`, kind: "danger", label: `Remove ${who}` });
  remove.addEventListener("click", () => act(remove, note, async () => {
    await phonesProxy.removeGuest(id);
    forget(id);
    await refresh();
  }));
  const controls = [live.element, volume.element];
  if (guest.state === "invited" || guest.state === "expired") {
    const again = button("New link", { id: `guest-new-link-${id}`, label: `New link for ${who}` });
    again.addEventListener("click", () => act(again, note, async () => {
      const invite = await phonesProxy.newLink(id);
      links.set(id, invite.joinUrl);
      await refresh();
    }));
    controls.push(again);
  }
  controls.push(remove);
  const left = guest.state === "invited" && guest.expiresInMs > 0 ? ` · link good for ${Math.ceil(guest.expiresInMs / 60000)} min` : "";
  const problem = problems.get(id);
  return h("div", { class: "guest-row", id: `guest-${id}`, "data-lane": String(guest.lane) },
    h("div", { class: "row" }, h("strong", { class: "guest-who" }, who), h("span", { class: "badge" }, `Seat ${guest.lane} · ${guest.cameraId}`),
      h("span", { class: "guest-state", id: `guest-state-${id}` }, `${STATE_WORDS[guest.state] ?? guest.state}${left}`)),
    guest.state === "invited" ? inviteLink(id) : null,
    h("div", { class: "row" }, ...controls),
    problem ? h("p", { class: "note note-error" }, problem) : null);
}

export function mountGuests() {
  listen();
  const note = inlineNote({ id: "guest-note" });
  // The studio keeps this many characters of a guest's name.
  const name = textField("Guest's name", { id: "guest-name", placeholder: "Shown to them when they join", limit: 40 });
  const invite = button("Invite a guest", { id: "guest-invite", kind: "primary" });
  const list = listView("Guests", { id: "guest-list", empty: "No guests. Invite one to bring them on your show." });

  let stopped = false;
  // Drawn again only when something shown changed, so that a slider in use or the keyboard's place stays.
  let drawn = null;
  const refresh = async () => {
    const guests = await phonesProxy.guests();
    if (stopped) return;
    for (const guest of guests) carry(guest.guestId, guest.lane);
    for (const guestId of [...carried.keys()]) if (!guests.some((guest) => guest.guestId === guestId)) forget(guestId);
    const shown = JSON.stringify([guests.map(({ expiresInMs, ...rest }) => ({ ...rest, minutes: Math.ceil(expiresInMs / 60000) })),
      [...links], [...problems]]);
    if (shown === drawn) return;
    drawn = shown;
    list.show(guests, (guest) => guestRow(guest, refresh, note));
  };
  redraw = () => refresh().catch(() => {});
  const inviteOne = () => act(invite, note, async () => {
    const made = await phonesProxy.invite(name.input.value.trim() || undefined);
    links.set(made.guestId, made.joinUrl);
    carry(made.guestId, made.lane);
    name.input.value = "";
    await refresh();
  });
  invite.addEventListener("click", inviteOne);
  name.input.addEventListener("keydown", (event) => event.key === "Enter" && inviteOne());

  // Invites run out and phones come and go: the list is read again now and then.
  const timer = setInterval(() => refresh().catch(() => {}), LIST_REFRESH_MS);
  refresh().catch((failure) => note.error(failure));
  const element = group("Podcast guests", h("div", { class: "row guest-invite" }, name.element, invite), list.element, note.element);
  return {
    element,
    stop: () => {
      stopped = true;
      redraw = null;
      clearInterval(timer);
    },
  };
}
