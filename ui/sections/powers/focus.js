// Power focus: while a power's clip is on the camera, the camera picture
// behind it is blurred so the clip stands out.
import { act, group, inlineNote, toggle } from "../../components/index.js";
import { powersProxy } from "./proxy.js";

export function focusPart() {
  const note = inlineNote({ id: "power-focus-note" });
  const focus = toggle("Blur the camera behind power clips", {
    id: "power-focus",
    onchange: async (on) => {
      const done = await act(focus.input, note, async () => (await powersProxy.setFocus(on), true));
      if (!done) load();
    },
  });
  const load = () => powersProxy.focus().then((on) => focus.set(on), (failure) => note.error(failure));
  load();
  return { element: group("Power focus", focus.element, note.element) };
}
