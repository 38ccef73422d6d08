// Building elements: h("button", {class: "x", onclick}, "Text").
// Properties that start with "on" are listeners, "class" and "dataset" and
// "aria-*"/"data-*"/"for"/"role" are attributes; the rest are set as properties.

export function h(tag, props = {}, ...children) {
  const element = document.createElement(tag);
  for (const [key, value] of Object.entries(props ?? {})) {
    if (value === undefined || value === null || value === false) continue;
    if (key.startsWith("on") && typeof value === "function") element.addEventListener(key.slice(2), value);
    else if (key === "class") element.className = value;
    else if (key === "dataset") Object.assign(element.dataset, value);
    else if (/^(aria-|data-|role$|for$|tabindex$)/.test(key)) element.setAttribute(key, value === true ? "true" : value);
    else element[key] = value;
  }
  append(element, children);
  return element;
}

function append(element, children) {
  for (const child of children.flat(Infinity)) {
    if (child === null || child === undefined || child === false) continue;
    element.append(child instanceof Node ? child : String(child));
  }
}

// Replaces what `element` holds.
export function fill(element, ...children) {
  element.replaceChildren();
  append(element, children);
  return element;
}

// Text from outside the studio (a viewer's name, a comment, a clip's or a
// file's name, a service's words), shown isolated from the studio's own
// words: a right-to-left mark inside it turns nothing around it. Half a
// UTF-16 pair in it shows as U+FFFD.
export function outside(text) {
  return h("bdi", { class: "outside" }, wellFormed(text));
}

export function wellFormed(text) {
  return String(text ?? "").replace(/[\uD800-\uDBFF][\uDC00-\uDFFF]|[\uD800-\uDFFF]/g, (unit) => (unit.length === 2 ? unit : "\uFFFD"));
}

let counter = 0;
// A page-wide unique id for tying a label to its control.
export const uid = (prefix) => `${prefix}-${++counter}`;
