// The keypad as the studio finds it: none, connected (which model), busy or
// in trouble in the studio's words, and the vendor's own app holding it.
import { act, button, group, h, inlineNote } from "../../components/index.js";
import { deckProxy } from "./proxy.js";

function statusText(status) {
  if (status.state === "connected") return `Connected: ${status.model ?? "Stream Deck"}`;
  if (status.message) return status.message;
  if (status.state === "none") return "No Stream Deck is connected.";
  return status.state;
}

export function statusPart() {
  const note = inlineNote({ id: "deck-status-note" });
  const text = h("p", { id: "deck-status", role: "status" }, "…");
  const found = h("p", { id: "deck-devices", class: "muted" });
  const other = h("div", { class: "row", hidden: true }, h("span", {}, "The Stream Deck app is running and holds the keypad."));
  const close = button("Close the Stream Deck app", { id: "deck-close-other" });
  other.append(close);
  close.addEventListener("click", () => act(close, note, () => deckProxy.closeOtherApp()));

  return {
    element: group("Keypad", text, found, other, note.element),
    // A DeckStatus; gives the connected model's name, or null.
    show(status) {
      text.textContent = statusText(status);
      text.dataset.state = status.state;
      found.textContent = status.devices?.length > 1 ? `Found: ${status.devices.join(", ")}` : "";
      other.hidden = !status.otherApp;
      return status.state === "connected" ? status.model : null;
    },
  };
}
