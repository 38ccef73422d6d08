// The items of the scene being edited, front last as they are drawn, each
// chosen, brought forward or sent back, hidden, locked or removed from its row;
// and the chosen item's place in output pixels and its own settings.
import { button, chooser, colorField, fill, group, h, listView, textField, toggle, uid } from "../../components/index.js";
import { clampBox, OUTPUT } from "./geometry.js";
import { FIELDS, itemLabel, KINDS } from "./kinds.js";

function numberField(text, { id = uid("number"), value, onchange }) {
  const input = h("input", { type: "number", id, value: String(value), "aria-label": text, step: "1" });
  input.addEventListener("change", () => {
    if (input.value !== "" && Number.isFinite(Number(input.value))) onchange(Number(input.value));
  });
  return { element: h("div", { class: "field field-number" }, h("label", { for: id }, text), input), input };
}

const PLACE = [["x", "X", OUTPUT.width], ["y", "Y", OUTPUT.height], ["w", "Width", OUTPUT.width], ["h", "Height", OUTPUT.height]];

// actions: choose(index), change(index, fields), order(index, step), remove(index),
// source(index, choice) for a camera item's source; sources() and worlds()
// give (promises of) the camera sources' choices and the stage worlds offered.
export function itemPanel(actions) {
  const list = listView("Items of the scene", { id: "scene-items", empty: "No items yet: add some below." });
  const fields = h("div", { id: "scene-item-fields", class: "stack" });
  let items = [];
  let selected = -1;
  let shownId = null;
  let place = [];

  function row(item, index) {
    const name = itemLabel(item);
    const pick = button(name, { label: `Choose ${name}` });
    pick.classList.add("scene-item-name");
    pick.setAttribute("aria-pressed", String(index === selected));
    pick.addEventListener("click", () => actions.choose(index));
    const forward = button("Forward", { label: `Bring ${name} forward` });
    forward.disabled = index === items.length - 1;
    forward.addEventListener("click", () => actions.order(index, 1));
    const back = button("Back", { label: `Send ${name} back` });
    back.disabled = index === 0;
    back.addEventListener("click", () => actions.order(index, -1));
    const hide = button(item.hidden ? "Show" : "Hide", { label: `${item.hidden ? "Show" : "Hide"} ${name}` });
    hide.addEventListener("click", () => actions.change(index, { hidden: !item.hidden }));
    const lock = button(item.locked ? "Unlock" : "Lock", { label: `${item.locked ? "Unlock" : "Lock"} ${name}` });
    lock.addEventListener("click", () => actions.change(index, { locked: !item.locked }));
    const remove = button("Remove", { kind: "danger", label: `Remove ${name}` });
    remove.disabled = !!item.locked;
    remove.addEventListener("click", () => actions.remove(index));
    return h("div", { class: "scene-item-row", "data-item": item.id, "data-kind": item.kind, "data-hidden": String(!!item.hidden) },
      pick, item.hidden ? h("span", { class: "muted" }, "hidden") : null, item.locked ? h("span", { class: "muted" }, "locked") : null,
      h("span", { class: "spacer" }), back, forward, hide, lock, remove);
  }

  // On the item chosen when the value changes: the list may have been reordered since.
  const setProp = (key, value) => actions.change(selected, { props: { ...items[selected].props, [key]: value } });

  function propField(item, [key, text, type, choices]) {
    const id = `scene-prop-${key}`;
    const value = item.props?.[key];
    if (type === "text") {
      const field = textField(text, { id, value: value ?? "" });
      field.input.addEventListener("change", () => setProp(key, field.input.value));
      return field.element;
    }
    if (type === "number")
      return numberField(text, { id, value: value ?? 0, onchange: (next) => setProp(key, Math.max(0, Math.round(next))) }).element;
    if (type === "color")
      return colorField(text, { id, value: /^#[0-9a-f]{6}$/i.test(value ?? "") ? value.toLowerCase() : "#ffffff",
        onchange: (next) => setProp(key, next.toUpperCase()) }).element;
    if (type === "switch")
      return toggle(text, { id, checked: key === "loop" ? value !== false : !!value, onchange: (next) => setProp(key, next) }).element;
    if (type === "choice")
      return chooser(text, { id, value, options: choices.map(([v, l]) => ({ value: v, label: l })),
        onchange: (next) => setProp(key, next) }).element;
    if (type === "source") {
      const field = chooser(text, { id: "scene-item-source", onchange: (next) => actions.source(selected, next) });
      actions.sources().then((options) => field.setOptions(options, value ?? ""));
      return field.element;
    }
    if (type === "world") {
      const field = chooser(text, { id, onchange: (next) => setProp(key, next) });
      const none = h("p", { class: "muted" }, "No stage worlds are offered on this computer.");
      actions.worlds().then((worlds) => {
        field.setOptions(worlds.map((world) => ({ value: world.name, label: world.name })), value);
        none.hidden = worlds.length > 0;
        field.element.hidden = worlds.length === 0;
      });
      return h("div", {}, field.element, none);
    }
    // A stored file or a captured screen or window: shown, chosen when added.
    return h("p", { class: "muted scene-prop-fixed" }, `${text}: ${type === "media" ? (value ?? "").split("/").pop() || "none" : value ?? "none"}`);
  }

  function showFields() {
    const item = items[selected];
    shownId = item?.id ?? null;
    place = [];
    if (!item) return fill(fields, h("p", { class: "muted" }, "Choose an item on the layout or in the list to change it."));
    place = PLACE.map(([key, text, size]) => {
      const field = numberField(`${text} (px)`, { id: `scene-item-${key}`, value: Math.round(item[key] * size),
        onchange: (px) => actions.change(selected, clampBox({ ...items[selected], [key]: px / size })) });
      return { key, size, field };
    });
    const rot = numberField("Turn (degrees)", { id: "scene-item-rot", value: item.rot ?? 0,
      onchange: (deg) => actions.change(selected, { rot: Math.max(-360, Math.min(360, deg)) }) });
    fill(fields, h("h3", {}, `${KINDS[item.kind]?.label ?? item.kind} ${item.id}`),
      h("div", { class: "row" }, place.map((each) => each.field.element), rot.element),
      (FIELDS[item.kind] ?? []).map((spec) => propField(item, spec)),
      // The studio opens no stage picture on this computer: such an item stays empty on the output.
      item.kind === "stage" || item.kind === "world"
        ? h("p", { class: "muted" }, "The stage picture is not shown on this computer; the item stays empty.") : null);
  }

  // Keeps the place fields in step with a drag, except the one being typed in.
  function refreshPlace() {
    const item = items[selected];
    for (const { key, size, field } of place)
      if (document.activeElement !== field.input) field.input.value = String(Math.round(item[key] * size));
  }

  return {
    element: h("div", { class: "stack" }, list.element, group("Chosen item", fields)),
    show(nextItems, nextSelected) {
      items = nextItems;
      selected = nextSelected;
      list.show(items, row);
      if ((items[selected]?.id ?? null) !== shownId) showFields();
      else if (items[selected]) refreshPlace();
    },
    // Builds the chosen item's form again (its settings changed from elsewhere).
    reset() {
      shownId = undefined;
    },
  };
}
