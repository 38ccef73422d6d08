// The feed of live events: each event as it was handed on, what the show
// and the stage rules made of it, and the powers the studio fired.
import { group, h, listView } from "../../components/index.js";
import { failureText } from "../../lib/bridge.js";
import { showGiftIcon } from "../../lib/gift_icons.js";

const SOURCES = { live: "LIVE", practice: "Practice", panel: "Rehearsal" };

// One line for an event in the show's form.
export function eventText(ev) {
  const user = ev.user || "Someone";
  switch (ev.kind) {
    case "gift":
      return `${user} sent ${ev.count > 1 ? `${ev.count} × ` : ""}${ev.name || "a gift"} (${ev.coins} coins)`;
    case "like":
      return `${user} sent ${ev.count} like${ev.count === 1 ? "" : "s"}`;
    case "share":
      return `${user} shared the LIVE`;
    case "follow":
      return `${user} followed`;
    case "join":
      return `${user} joined`;
    case "chat":
      return `${user}: ${ev.text ?? ""}`;
    case "battle_start":
      return "A battle started";
    case "battle_score":
      return `Battle score ${ev.left} : ${ev.right}`;
    case "battle_end":
      return "The battle ended";
    default:
      return ev.kind;
  }
}

function outcome(item) {
  if (item.error) return h("span", { class: "note-error" }, failureText(item.error));
  return [
    item.accepted ? h("span", { class: "badge" }, "Show") : null,
    item.fired ? h("span", { class: "badge badge-live" }, `Rule ${item.fired.rule}`) : null,
  ];
}

export function feedPart() {
  const list = listView("Live events", { id: "events-feed", empty: "No live events yet. Rehearse below, or go LIVE." });
  const rows = [];
  const add = (row) => {
    rows.unshift(row);
    rows.length = Math.min(rows.length, 100);
    list.show(rows, (each) => each);
  };

  return {
    element: group("Feed", list.element),
    // A forwarded event (from live_events.js).
    event(item) {
      const icon = h("span", { class: "gift-slot" });
      if (item.ev.kind === "gift") showGiftIcon(icon, item.ev.id, item.ev.name);
      add(h("div", { class: "feed-row", "data-kind": item.ev.kind, "data-source": item.source },
        h("span", { class: "muted feed-source" }, SOURCES[item.source] ?? item.source), icon,
        h("span", { class: "feed-text" }, eventText(item.ev)), outcome(item)));
    },
    // A power the studio started ("power://state" while playing).
    power(state, name) {
      add(h("div", { class: "feed-row", "data-kind": "power", "data-power": state.id },
        h("span", { class: "muted feed-source" }, "Power"), h("span", { class: "feed-text" }, `${name} is on camera`)));
    },
    shown: () => list.show(rows, (each) => each),
  };
}
