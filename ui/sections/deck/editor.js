// The layout editor: the pages of the keypad as a grid of keys. A key is
// picked with a click (or the keyboard) and given an action and a name, or
// an action is dragged onto it from the list; a key dragged onto another
// swaps with it. Nothing reaches the keypad until the layout is saved.
import { act, button, chooser, group, h, inlineNote, textField } from "../../components/index.js";
import { deckProxy } from "./proxy.js";
import { MODELS, MOST_PAGES, NAME_LENGTH, PAGE_KEYS, modelNamed, saveLayout, storedLayout } from "../../lib/deck_layout.js";

const DRAG_TYPE = "application/x-zarnell-deck";

export function editorPart() {
  const note = inlineNote({ id: "deck-note" });
  let layout = storedLayout();
  let selected = null;
  let actions = new Map(PAGE_KEYS.map((key) => [key.id, { id: key.id, label: key.label, group: "Pages" }]));

  const model = chooser("Keypad", { id: "deck-model", options: MODELS.map(({ name, keys }) => ({ value: name, label: `${name} (${keys} keys)` })),
    value: layout.model, onchange: (name) => setModel(name) });
  const pagesRow = h("div", { id: "deck-pages", class: "row", role: "group", "aria-label": "Pages" });
  const addPage = button("Add page", { id: "deck-add-page" });
  const removePage = button("Remove this page", { id: "deck-remove-page" });
  const grid = h("div", { id: "deck-grid", class: "deck-grid", role: "group", "aria-label": "Keys" });
  const action = chooser("Action", { id: "deck-key-action", onchange: (id) => setAction(id) });
  const name = textField("Name on the key", { id: "deck-key-name" });
  name.input.maxLength = NAME_LENGTH;
  const tryKey = button("Press", { id: "deck-key-try", label: "Press this key" });
  const clear = button("Clear key", { id: "deck-key-clear" });
  const keyForm = h("div", { id: "deck-key", class: "row", hidden: true }, action.element, name.element, tryKey, clear);
  const palette = h("div", { id: "deck-palette", class: "deck-palette", "aria-label": "Actions to drag onto a key" });
  const save = button("Save layout", { id: "deck-save", kind: "primary" });
  const unsaved = h("span", { id: "deck-unsaved", class: "muted", hidden: true }, "Not saved yet");

  const keys = () => modelNamed(layout.model).keys;
  const page = () => layout.pages[layout.page];
  const slotAt = (index) => page().slots[index] ?? null;
  const labelOf = (slot) => slot.name || actions.get(slot.id)?.label || slot.id;
  const changed = () => {
    unsaved.hidden = false;
    draw();
  };
  function put(index, slot) {
    const slots = page().slots;
    while (slots.length <= index) slots.push(null);
    slots[index] = slot;
  }

  function setModel(modelName) {
    layout.model = modelName;
    for (const each of layout.pages) each.slots.length = Math.min(each.slots.length, keys());
    if (selected !== null && selected >= keys()) selected = null;
    changed();
  }
  function setAction(id) {
    const old = slotAt(selected);
    put(selected, id ? { id, name: old?.id === id ? old.name : "" } : null);
    changed();
  }

  function keyButton(index) {
    const slot = slotAt(index);
    const key = h("button", {
      type: "button", class: "deck-key", "data-key": String(index), draggable: true,
      "aria-pressed": String(selected === index),
      "aria-label": `Key ${index + 1}: ${slot ? labelOf(slot) : "empty"}`,
      onclick: () => {
        selected = index;
        draw();
      },
    }, slot ? labelOf(slot) : "");
    if (slot && !actions.has(slot.id)) key.classList.add("deck-key-missing");
    if (!slot) key.classList.add("deck-key-empty");
    key.addEventListener("dragstart", (event) => event.dataTransfer.setData(DRAG_TYPE, JSON.stringify({ key: index })));
    key.addEventListener("dragover", (event) => event.preventDefault());
    key.addEventListener("drop", (event) => {
      event.preventDefault();
      let dragged;
      try {
        dragged = JSON.parse(event.dataTransfer.getData(DRAG_TYPE));
      } catch {
        return;
      }
      if (Number.isInteger(dragged.key)) {
        const other = slotAt(dragged.key);
        put(dragged.key, slotAt(index));
        put(index, other);
      } else if (typeof dragged.action === "string") {
        put(index, { id: dragged.action, name: "" });
      }
      selected = index;
      changed();
    });
    return key;
  }

  function draw() {
    const shape = modelNamed(layout.model);
    model.set(layout.model);
    pagesRow.replaceChildren(...layout.pages.map((_, index) => button(`Page ${index + 1}`, {
      id: `deck-page-${index + 1}`,
      onclick: () => {
        layout.page = index;
        selected = null;
        changed();
      },
    })), addPage, removePage);
    pagesRow.querySelectorAll("[id^=deck-page-]").forEach((each, index) => each.setAttribute("aria-pressed", String(index === layout.page)));
    addPage.disabled = layout.pages.length >= MOST_PAGES;
    removePage.disabled = layout.pages.length <= 1;
    grid.style.gridTemplateColumns = `repeat(${shape.columns}, 64px)`;
    grid.replaceChildren(...Array.from({ length: shape.keys }, (_, index) => keyButton(index)));

    keyForm.hidden = selected === null;
    if (selected === null) return;
    const slot = slotAt(selected);
    const options = [{ value: "", label: "Nothing" }, ...[...actions.values()].map((item) => ({ value: item.id, label: `${item.group}: ${item.label}` }))];
    if (slot && !actions.has(slot.id)) options.push({ value: slot.id, label: `${slot.id} (not available now)` });
    action.setOptions(options, slot?.id ?? "");
    action.set(slot?.id ?? "");
    name.input.value = slot?.name ?? "";
    name.input.placeholder = slot ? labelOf({ id: slot.id }) : "";
    name.input.disabled = tryKey.disabled = !slot;
  }

  name.input.addEventListener("input", () => {
    const slot = slotAt(selected);
    if (!slot) return;
    slot.name = name.input.value;
    unsaved.hidden = false;
    const key = grid.querySelector(`[data-key="${selected}"]`);
    if (key) key.textContent = labelOf(slot);
  });
  clear.addEventListener("click", () => setAction(""));
  // Pressing a key here does what the keypad does: page keys turn the page, the rest fire.
  tryKey.addEventListener("click", () => act(tryKey, note, async () => {
    const slot = slotAt(selected);
    if (!slot) return;
    if (slot.id === "deck:back" || slot.id === "deck:next") {
      const count = layout.pages.length;
      layout.page = (layout.page + (slot.id === "deck:next" ? 1 : count - 1)) % count;
      selected = null;
      return changed();
    }
    if (!(await deckProxy.fireTrigger(slot.id))) throw `${labelOf(slot)} did not fire.`;
  }));
  addPage.addEventListener("click", () => {
    layout.pages.push({ slots: [] });
    layout.page = layout.pages.length - 1;
    selected = null;
    changed();
  });
  removePage.addEventListener("click", () => {
    layout.pages.splice(layout.page, 1);
    layout.page = Math.min(layout.page, layout.pages.length - 1);
    selected = null;
    changed();
  });
  save.addEventListener("click", () => act(save, note, async () => {
    await saveLayout(layout);
    unsaved.hidden = true;
    note.info("Saved: the keypad shows this layout.");
  }));

  draw();
  return {
    element: group("Layout", h("div", { class: "row" }, model.element), pagesRow, grid, keyForm,
      h("h3", {}, "Actions"), palette, h("div", { class: "row" }, save, unsaved), note.element),
    // The published trigger items, offered as actions.
    showTriggers(items) {
      actions = new Map([...PAGE_KEYS.map((key) => [key.id, { id: key.id, label: key.label, group: "Pages" }]),
        ...items.map((item) => [item.id, item])]);
      palette.replaceChildren(...[...actions.values()].map((item) => {
        const chip = h("span", { class: "deck-chip", draggable: true, "data-action": item.id, title: item.group }, item.label);
        chip.addEventListener("dragstart", (event) => event.dataTransfer.setData(DRAG_TYPE, JSON.stringify({ action: item.id })));
        return chip;
      }));
      draw();
    },
    // The keypad connected is of this model: the grid takes its shape.
    connected(modelName) {
      if (modelName && modelName !== layout.model && MODELS.some((each) => each.name === modelName)) setModel(modelName);
    },
    // The keypad turned to this page with its own page keys.
    pageShown(index) {
      if (!Number.isInteger(index) || index >= layout.pages.length || index === layout.page) return;
      layout.page = index;
      selected = null;
      draw();
    },
  };
}
