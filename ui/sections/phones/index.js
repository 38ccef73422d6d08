// Phones: a phone as a wireless camera (camera.js), podcast guests who
// join from their phones (guests.js) and the show's voices (voices.js). Main
// window only: phones are paired and signalled from there.
import { h } from "../../components/index.js";
import { mountCamera } from "./camera.js";
import { mountGuests } from "./guests.js";
import { mountVoices } from "./voices.js";

export function mount(body) {
  const camera = mountCamera();
  const guests = mountGuests();
  const voices = mountVoices();
  body.append(h("div", { class: "phones-columns" }, camera.element, h("div", { class: "stack" }, guests.element, voices.element)));
  return () => {
    camera.stop();
    guests.stop();
    voices.stop();
  };
}
