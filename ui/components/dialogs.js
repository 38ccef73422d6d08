// Modal questions on the page's own <dialog>: Escape or Cancel says no,
// Enter says what the focused button says (OK from a field).
import { button, limitWord, TEXT_LIMIT } from "./controls.js";
import { h, uid } from "./dom.js";

function open(title, body, okText, read) {
  return new Promise((resolve) => {
    const titleId = uid("dialog-title");
    const ok = button(okText, { kind: "primary", id: "dialog-ok" });
    const cancel = button("Cancel", { id: "dialog-cancel" });
    const dialog = h("dialog", { class: "dialog", "aria-labelledby": titleId },
      h("h2", { id: titleId }, title), body, h("div", { class: "row row-end" }, cancel, ok));
    let answer = null;
    let answered = false;
    const finish = (value) => {
      if (answered) return;
      answered = true;
      answer = value;
      dialog.close();
    };
    ok.addEventListener("click", () => finish(read()));
    cancel.addEventListener("click", () => finish(null));
    // Enter is taken here whole: left to the page, the key would go on to
    // the control that opened the dialog, which has the focus back by then,
    // and open the dialog again.
    dialog.addEventListener("keydown", (event) => {
      if (event.key !== "Enter" || event.isComposing) return;
      event.preventDefault();
      finish(event.target === cancel ? null : read());
    });
    dialog.addEventListener("close", () => {
      dialog.remove();
      resolve(answer);
    });
    document.body.append(dialog);
    dialog.showModal();
  });
}

// Resolves true when the user confirms.
export async function confirmDialog(title, text, okText = "OK") {
  return (await open(title, h("p", {}, text), okText, () => true)) === true;
}

// Resolves with the text entered, or null when cancelled. Text past `limit`
// is cut as in every text field, with the field's word.
export function askText(title, label, value = "", okText = "Save", { limit = TEXT_LIMIT } = {}) {
  const id = uid("dialog-text");
  const input = h("input", { type: "text", id, value, "aria-label": label });
  const body = h("div", { class: "field" }, h("label", { for: id }, label), input, limitWord(input, limit));
  const asked = open(title, body, okText, () => input.value);
  input.focus();
  input.select();
  return asked;
}
