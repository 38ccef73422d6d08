// A list of rows with a short text when it is empty.
import { fill, h } from "./dom.js";

export function listView(label, { id, empty = "Nothing here yet." } = {}) {
  const element = h("ul", { id, class: "list", "aria-label": label });
  return {
    element,
    // renderRow(item, index) gives the row's content (an element or text).
    show(items, renderRow) {
      if (!items.length) return fill(element, h("li", { class: "list-empty" }, empty));
      return fill(element, items.map((item, index) => h("li", { class: "list-row" }, renderRow(item, index))));
    },
  };
}

// A titled group of controls inside a section.
export function group(title, ...children) {
  return h("fieldset", { class: "group" }, h("legend", {}, title), ...children);
}

// A short text for a part of the studio that has no page yet.
export function emptyState(title, text) {
  return h("div", { class: "empty-state" }, h("h2", {}, title), h("p", {}, text));
}
