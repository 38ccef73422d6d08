// Phones: a phone as a wireless camera (camera.js) and podcast guests who
// join from their phones (guests.js). Main window only: phones are paired
// and signalled from there.
import { h } from "../../components/index.js";
import { mountCamera } from "./camera.js";
import { mountGuests } from "./guests.js";

export function mount(body) {
  const camera = mountCamera();
  const guests = mountGuests();
  body.append(h("div", { class: "phones-columns" }, camera.element, guests.element));
  return () => {
    camera.stop();
    guests.stop();
  };
}
