// The feed of live events: each event as it was handed on, what the show
// and the stage rules made of it, and the powers the studio fired.
import { group, h, listView, outside } from "../../components/index.js";
import { failureText } from "../../lib/bridge.js";
import { eventWords } from "../../lib/event_words.js";
import { showGiftIcon } from "../../lib/gift_icons.js";

const SOURCES = { live: "LIVE", practice: "Practice", panel: "Rehearsal" };

function outcome(item) {
  if (item.error) return h("span", { class: "note-error" }, failureText(item.error));
  return [
    item.accepted ? h("span", { class: "badge" }, "Show") : null,
    item.fired ? h("span", { class: "badge badge-live" }, `Rule ${item.fired.rule}`) : null,
  ];
}

// `rehearsing`: the rehearsal panel is below the feed (the main window).
export function feedPart({ rehearsing }) {
  const empty = `No live events yet. Rehearse ${rehearsing ? "below" : "in the main window"}, or go LIVE.`;
  const list = listView("Live events", { id: "events-feed", empty });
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
        h("span", { class: "feed-text" }, eventWords(item.ev)), outcome(item)));
    },
    // A power the studio started ("power://state" while playing).
    power(state, name) {
      add(h("div", { class: "feed-row", "data-kind": "power", "data-power": state.id },
        h("span", { class: "muted feed-source" }, "Power"), h("span", { class: "feed-text" }, outside(name), " is on camera")));
    },
    shown: () => list.show(rows, (each) => each),
  };
}
