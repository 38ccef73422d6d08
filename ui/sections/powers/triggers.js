// Triggers: every action the studio publishes for keys and buttons (camera
// switches, stage rules, the show's deck keys ...), by group, each fired
// here as a key would fire it.
import { act, button, group, h, inlineNote, outside } from "../../components/index.js";
import { powersProxy } from "./proxy.js";

// A group's name as a heading: publishers name groups in lower case ("live").
const heading = (name) => name[0].toUpperCase() + name.slice(1);

export function triggersPart() {
  const note = inlineNote({ id: "triggers-note" });
  const groups = h("div", { id: "triggers-list", class: "stack" });
  const last = h("p", { id: "triggers-fired", class: "muted", role: "status" });
  const labels = new Map();

  function show(items) {
    labels.clear();
    const byGroup = new Map();
    for (const item of items) {
      labels.set(item.id, item.label || item.id);
      if (!byGroup.has(item.group)) byGroup.set(item.group, []);
      byGroup.get(item.group).push(item);
    }
    groups.replaceChildren(...[...byGroup].map(([name, list]) => h("div", { class: "trigger-group" },
      h("h3", {}, name ? outside(heading(name)) : "Other"),
      h("div", { class: "row" }, list.map((item) => {
        const fire = button(item.label || item.id, { label: `Fire ${item.label || item.id}` });
        fire.dataset.trigger = item.id;
        fire.addEventListener("click", () => act(fire, note, () => powersProxy.fireTrigger(item.id)));
        return fire;
      })))));
    if (!items.length) groups.replaceChildren(h("p", { class: "muted" }, "Nothing is published yet."));
  }

  const load = () => powersProxy.triggers().then(show, (failure) => note.error(failure));
  return {
    element: group("Triggers", groups, last, note.element),
    load,
    fired(fired) {
      const name = labels.get(fired?.id) ?? fired?.id;
      last.textContent = fired?.ok ? `${name} fired.` : `${name} did not fire.`;
    },
  };
}
