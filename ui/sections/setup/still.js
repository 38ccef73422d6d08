// A still of the camera output, as viewers see it now, kept as a picture
// file in the user's pictures folder; the page shows it and where it went.
import { act, button, group, h, inlineNote } from "../../components/index.js";
import { setupProxy } from "./proxy.js";

const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

export function stillPart() {
  const note = inlineNote({ id: "still-note" });
  const picture = h("img", { id: "still-picture", class: "still-picture", alt: "The last still taken", hidden: true });
  const where = h("p", { id: "still-path", role: "status", hidden: true });
  const take = button("Take a still", { id: "still-take", label: "Take a still of the camera output" });
  take.addEventListener("click", () => act(take, note, async () => {
    const jpeg = await setupProxy.shot();
    picture.src = `data:image/jpeg;base64,${jpeg}`;
    picture.hidden = false;
    const path = await setupProxy.saveStill(bytesOf(jpeg));
    where.textContent = `Saved as ${path}`;
    where.hidden = false;
  }));
  return { element: group("Stills", h("div", { class: "row" }, take), picture, where, note.element) };
}
