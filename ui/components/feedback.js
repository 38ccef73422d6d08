// What the pages say back: an inline note beside the control the user used,
// toasts for what the studio reports on its own, and a progress bar.
import { failureText } from "../lib/bridge.js";
import { h } from "./dom.js";

// A line under a group of controls that shows a failure or a note.
export function inlineNote({ id } = {}) {
  const element = h("p", { id, class: "note", role: "status", hidden: true });
  return {
    element,
    error(failure) {
      element.textContent = failureText(failure);
      element.className = "note note-error";
      element.setAttribute("role", "alert");
      element.hidden = false;
    },
    info(text) {
      element.textContent = text;
      element.className = "note note-info";
      element.setAttribute("role", "status");
      element.hidden = false;
    },
    clear() {
      element.hidden = true;
      element.textContent = "";
    },
  };
}

// Runs `work` for a control: the control is busy meanwhile, and a failure
// is shown in `note` in the command's own words. Gives work's answer, or
// undefined when it failed.
export async function act(control, note, work) {
  const busy = control instanceof HTMLElement ? control : null;
  if (busy) busy.disabled = true;
  note?.clear();
  try {
    return await work();
  } catch (failure) {
    if (note) note.error(failure);
    else toast(failureText(failure), "error");
    return undefined;
  } finally {
    if (busy) busy.disabled = false;
  }
}

let toasts = null;
function toastHost() {
  if (!toasts || !toasts.isConnected) {
    toasts = h("div", { class: "toasts", role: "log", "aria-live": "polite", "aria-label": "Messages" });
    document.body.append(toasts);
  }
  return toasts;
}

// kind: "error" or "info". The toast goes by itself or when clicked.
export function toast(text, kind = "info", ms = 6000) {
  const item = h("button", { type: "button", class: `toast toast-${kind}`, "aria-label": `${text} (dismiss)` }, text);
  const remove = () => item.remove();
  item.addEventListener("click", remove);
  toastHost().append(item);
  setTimeout(remove, ms);
  return item;
}

// A labelled progress bar; set(null) hides it, set(percent) shows it.
export function progressBar(text, { id } = {}) {
  const bar = h("progress", { id, max: 100, value: 0, "aria-label": text });
  const shown = h("span", { class: "progress-text" });
  const element = h("div", { class: "progress", hidden: true }, h("span", {}, text), bar, shown);
  return {
    element,
    set(percent) {
      element.hidden = percent === null || percent === undefined;
      if (element.hidden) return;
      bar.value = percent;
      shown.textContent = `${percent}%`;
    },
    // Shown running, for work that reports no steps.
    busy() {
      element.hidden = false;
      bar.removeAttribute("value");
      shown.textContent = "";
    },
  };
}
