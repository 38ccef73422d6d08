// Modal questions on the page's own <dialog>: Escape or Cancel says no.
import { button } from "./controls.js";
import { h, uid } from "./dom.js";

function open(title, body, okText, read) {
  return new Promise((resolve) => {
    const titleId = uid("dialog-title");
    const ok = button(okText, { kind: "primary", id: "dialog-ok" });
    const cancel = button("Cancel", { id: "dialog-cancel" });
    const dialog = h("dialog", { class: "dialog", "aria-labelledby": titleId },
      h("h2", { id: titleId }, title), body, h("div", { class: "row row-end" }, cancel, ok));
    let answer = null;
    ok.addEventListener("click", () => {
      answer = read();
      dialog.close();
    });
    cancel.addEventListener("click", () => dialog.close());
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

// Resolves with the text entered, or null when cancelled.
export function askText(title, label, value = "", okText = "Save") {
  const id = uid("dialog-text");
  const input = h("input", { type: "text", id, value, "aria-label": label });
  const body = h("div", { class: "field" }, h("label", { for: id }, label), input);
  const asked = open(title, body, okText, () => input.value);
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") input.closest("dialog").querySelector("#dialog-ok").click();
  });
  input.focus();
  input.select();
  return asked;
}
