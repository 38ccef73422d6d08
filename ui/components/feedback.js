// What the pages say back: an inline note beside the control the user used,
// toasts for what the studio reports on its own, and a progress bar.
import { failureText } from "../lib/bridge.js";
import { fill, h } from "./dom.js";

// A line beside a control that shows a failure or a note. The text may
// hold elements (outside text in a bdi) as well as strings.
export function inlineNote({ id } = {}) {
  const element = h("p", { id, class: "note", role: "status", hidden: true });
  const show = (kind, role, parts) => {
    fill(element, parts);
    element.className = `note note-${kind}`;
    element.setAttribute("role", role);
    element.hidden = false;
    delete element.dataset.answers;
  };
  return {
    element,
    error(failure) {
      show("error", "alert", failureText(failure));
    },
    info(...parts) {
      show("info", "status", parts);
    },
    clear() {
      element.hidden = true;
      element.textContent = "";
      delete element.dataset.answers;
    },
  };
}

// Where a control's answer shows: at the end of its list row, or right after
// its field, switch or row of buttons.
function placeBeside(control, note) {
  const anchor = control.closest("li, .field, .slider, .toggle, .row") ?? control;
  if (anchor.tagName === "LI") {
    if (note.parentElement !== anchor) anchor.append(note);
  } else if (anchor.nextElementSibling !== note) {
    anchor.after(note);
  }
}

// The failures earlier actions left in a part of the page: the next action
// that succeeds there clears them.
const ANSWERED = "[data-answers]";
function clearAnswers(within) {
  for (const old of within?.querySelectorAll(ANSWERED) ?? []) {
    old.hidden = true;
    old.textContent = "";
    delete old.dataset.answers;
  }
}

// Runs `work` for a control: the control is busy meanwhile, and a failure
// is shown in `note` in the command's own words, beside the control and in
// view. Gives work's answer, or undefined when it failed.
export async function act(control, note, work) {
  const busy = control instanceof HTMLElement ? control : null;
  if (busy) busy.disabled = true;
  note?.clear();
  try {
    const answer = await work();
    clearAnswers((busy ?? note?.element)?.closest(".section") ?? null);
    return answer;
  } catch (failure) {
    if (!note) {
      toast(failureText(failure), "error");
      return undefined;
    }
    note.error(failure);
    if (busy?.isConnected) placeBeside(busy, note.element);
    note.element.dataset.answers = "";
    note.element.scrollIntoView({ block: "nearest" });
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
