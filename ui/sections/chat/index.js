// Live chat: the LIVE's comments and gifts as they arrive, with who sent
// them, a first comment marked, gift icons, the sender's photo and clip when
// the event tells who they are. The events come down the road of
// lib/live_events.js, which runs in the main window and tells the pop-outs.
import { group, h, outside } from "../../components/index.js";
import { Cleanup } from "../../lib/bridge.js";
import { giftWords, viewer } from "../../lib/event_words.js";
import { showGiftIcon } from "../../lib/gift_icons.js";
import { feedSoFar, watchFeed } from "../../lib/live_events.js";
import { gifterPart } from "./gifter.js";
import { chatProxy } from "./proxy.js";

const LONGEST = 200;
const photos = new Map(); // address -> Promise of a "data:" URL, or null

function photo(sender, name) {
  const holder = h("span", { class: "chat-photo", "aria-hidden": "true" }, (name[0] ?? "?").toUpperCase());
  if (!sender?.avatar) return holder;
  if (!photos.has(sender.avatar)) photos.set(sender.avatar, chatProxy.avatar(sender.avatar).catch(() => null));
  photos.get(sender.avatar).then((data) => {
    if (data) holder.replaceChildren(h("img", { src: data, alt: "" }));
  });
  return holder;
}

function row(item) {
  const { ev, sender } = item;
  const name = ev.user || "Someone";
  const icon = h("span", { class: "gift-slot" });
  if (ev.kind === "gift") showGiftIcon(icon, ev.id, ev.name);
  return h("li", { class: "chat-row", "data-kind": ev.kind, "data-source": item.source },
    photo(sender, name),
    h("span", { class: "chat-line" },
      h("strong", { class: "chat-user" }, viewer(ev)), " ",
      ev.kind === "gift" ? [icon, h("span", { class: "chat-text" }, giftWords(ev))] : h("span", { class: "chat-text" }, outside(ev.text ?? "")),
      ev.first_time ? h("span", { class: "badge badge-live" }, "First comment") : null),
    gifterPart(sender, name));
}

export function mount(body) {
  const cleanup = new Cleanup();
  const list = h("ol", { id: "chat-list", class: "chat-list", "aria-label": "Live chat", "aria-live": "polite" });
  const empty = h("p", { id: "chat-empty", class: "muted" }, "No comments yet. Go LIVE, or rehearse in Live events.");
  const add = (item) => {
    if (item.ev.kind !== "chat" && item.ev.kind !== "gift") return;
    empty.hidden = true;
    // Follow the newest line unless the user scrolled up to read.
    const atEnd = list.scrollHeight - list.scrollTop - list.clientHeight < 24;
    list.append(row(item));
    while (list.children.length > LONGEST) list.firstElementChild.remove();
    if (atEnd) list.scrollTop = list.scrollHeight;
  };

  // A pop-out window hears the main window's events from its opening on.
  for (const item of feedSoFar().reverse()) add(item);
  cleanup.add(watchFeed(add));
  body.append(group("Chat", empty, list));
  return () => cleanup.run();
}
