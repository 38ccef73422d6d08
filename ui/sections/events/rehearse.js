// Rehearsing without going LIVE: the practice show sends made-up viewers'
// events, and a hand-made event of any kind goes the same road as a live one.
import { act, button, chooser, group, h, inlineNote, textField, toggle } from "../../components/index.js";
import { eventsProxy } from "./proxy.js";
import { EVENT_KINDS, forward } from "../../lib/live_events.js";

const KINDS = new Map(EVENT_KINDS.map((each) => [each.kind, each]));

export function rehearsePart() {
  const note = inlineNote({ id: "events-rehearse-note" });
  const demoNote = inlineNote({ id: "events-demo-note" });
  // A switch flipped while the section's first read runs wins over that read.
  let flips = 0;
  const demo = toggle("Practice show", { id: "events-demo", onchange: (on) => {
    flips++;
    act(demo.input, demoNote, async () => demo.set(await eventsProxy.setPractice(on)));
  } });

  const fields = {
    user: textField("Viewer", { id: "events-user", value: "Ana" }),
    name: textField("Gift name", { id: "events-gift-name", value: "Rose" }),
    id: textField("Gift id", { id: "events-gift-id", value: "5655" }),
    coins: textField("Coins of all gifts", { id: "events-coins", value: "1" }),
    count: textField("Count", { id: "events-count", value: "1" }),
    text: textField("Comment", { id: "events-text", value: "hello" }),
    left: textField("Your score", { id: "events-left", value: "0" }),
    right: textField("Their score", { id: "events-right", value: "0" }),
  };
  const kind = chooser("Event", { id: "events-kind", options: EVENT_KINDS.map(({ kind, label }) => ({ value: kind, label })),
    onchange: () => showFields() });
  // The kind's keys that have a field here, by the show's key names.
  const keysOf = (name) => KINDS.get(name).keys.filter(({ key }) => key in fields);
  const showFields = () => {
    const shown = new Set(keysOf(kind.select.value).map(({ key }) => key));
    for (const [key, field] of Object.entries(fields)) field.element.hidden = !shown.has(key);
  };
  showFields();

  const send = button("Send event", { id: "events-send", kind: "primary" });
  send.addEventListener("click", () => act(send, note, async () => {
    const ev = { kind: kind.select.value };
    for (const { key, type } of keysOf(ev.kind)) {
      const text = fields[key].input.value.trim();
      if (type === "text") ev[key] = text;
      else if (/^\d+$/.test(text)) ev[key] = Number(text);
      else throw `${fields[key].element.querySelector("label").textContent} must be a whole number.`;
    }
    const item = await forward(ev, "panel");
    if (item.error) throw item.error;
  }));

  return {
    element: group("Rehearse", h("div", { class: "row" }, demo.element), demoNote.element,
      h("div", { class: "row rehearse-row" }, kind.element, ...Object.values(fields).map((field) => field.element), send),
      note.element),
    load: () => {
      const before = flips;
      eventsProxy.practice().then((on) => flips === before && demo.set(on), (failure) => demoNote.error(failure));
    },
  };
}
