// Buttons, toggles, sliders, choosers and text fields: real form elements
// with visible labels, so a keyboard and a screen reader reach all of them.
import { h, uid } from "./dom.js";

// kind: "primary", "danger" or plain.
export function button(text, { id, kind, label, onclick, title } = {}) {
  return h("button", { type: "button", id, class: kind ? `btn btn-${kind}` : "btn", "aria-label": label, title, onclick }, text);
}

// A switch: a checkbox shown as a toggle. onchange(checked).
export function toggle(text, { id = uid("toggle"), checked = false, onchange } = {}) {
  const input = h("input", { type: "checkbox", id, role: "switch", checked, "aria-label": text });
  input.addEventListener("change", () => onchange?.(input.checked));
  const element = h("label", { class: "toggle", for: id }, input, h("span", { class: "toggle-track", "aria-hidden": "true" }), h("span", { class: "toggle-text" }, text));
  return {
    element,
    input,
    set(checked) {
      input.checked = !!checked;
    },
  };
}

// A slider with its label and value. oninput(value) while dragging,
// onchange(value) when let go (or moved with the keyboard).
export function slider(text, { id = uid("slider"), min = 0, max = 100, step = 1, value = 0, unit = "", oninput, onchange } = {}) {
  const input = h("input", { type: "range", id, min, max, step, value, "aria-label": text });
  const shown = h("output", { for: id, class: "slider-value" });
  const show = () => (shown.textContent = `${input.value}${unit}`);
  input.addEventListener("input", () => {
    show();
    oninput?.(Number(input.value));
  });
  input.addEventListener("change", () => onchange?.(Number(input.value)));
  show();
  const element = h("div", { class: "slider" }, h("label", { for: id }, text), input, shown);
  return {
    element,
    input,
    set(next) {
      // Not while the user holds it: the studio's echo would fight the drag.
      if (input.matches(":active")) return;
      input.value = next;
      show();
    },
  };
}

// options: [{value, label}]. onchange(value).
export function chooser(text, { id = uid("choose"), options = [], value, onchange } = {}) {
  const select = h("select", { id, "aria-label": text });
  select.addEventListener("change", () => onchange?.(select.value));
  const element = h("div", { class: "field" }, h("label", { for: id }, text), select);
  const api = {
    element,
    select,
    setOptions(list, selected = select.value) {
      select.replaceChildren(...list.map((option) => h("option", { value: option.value }, option.label)));
      if (selected !== undefined && list.some((option) => option.value === selected)) select.value = selected;
    },
    set(next) {
      select.value = next;
    },
  };
  api.setOptions(options, value);
  return api;
}

// Every text field has a limit and says what it does with more: text typed
// or pasted past `limit` characters (as the studio counts them, whole code
// points) is cut there, and a word beside the field says so.
export const TEXT_LIMIT = 200;

export function limitWord(input, limit) {
  const word = h("p", { id: `${input.id}-limit`, class: "note note-info field-limit", role: "status", hidden: true });
  input.setAttribute("aria-describedby", word.id);
  input.addEventListener("input", () => {
    const points = [...input.value];
    if (points.length > limit) {
      input.value = points.slice(0, limit).join("");
      word.textContent = `Cut to ${limit} characters: this field keeps no more.`;
      word.hidden = false;
    } else if (points.length < limit) {
      word.hidden = true;
    }
  });
  return word;
}

export function textField(text, { id = uid("text"), value = "", placeholder = "", limit = TEXT_LIMIT, onenter } = {}) {
  const input = h("input", { type: "text", id, value, placeholder, "aria-label": text, spellcheck: false });
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") onenter?.(input.value);
  });
  return { element: h("div", { class: "field" }, h("label", { for: id }, text), input, limitWord(input, limit)), input };
}

export function colorField(text, { id = uid("color"), value = "#00ff00", onchange } = {}) {
  const input = h("input", { type: "color", id, value, "aria-label": text });
  input.addEventListener("change", () => onchange?.(input.value));
  return {
    element: h("div", { class: "field field-inline" }, h("label", { for: id }, text), input),
    input,
    set(next) {
      input.value = next;
    },
  };
}
