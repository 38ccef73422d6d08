// A live event in the studio's words, as parts to put in an element: the
// viewer's name, the gift's name and the comment are outside text, each
// isolated, so a right-to-left mark in a name turns none of the words
// around it.
import { outside } from "../components/index.js";

export const plural = (count, one, many = `${one}s`) => `${count} ${count === 1 ? one : many}`;

// "sent 3 × Rose (30 coins)"
export function giftWords(ev) {
  return ["sent ", ev.count > 1 ? `${ev.count} × ` : "", ev.name ? outside(ev.name) : "a gift", ` (${plural(ev.coins, "coin")})`];
}

export function viewer(ev) {
  return ev.user ? outside(ev.user) : "Someone";
}

// One line for an event in the show's form.
export function eventWords(ev) {
  switch (ev.kind) {
    case "gift":
      return [viewer(ev), " ", ...giftWords(ev)];
    case "like":
      return [viewer(ev), ` sent ${plural(ev.count, "like")}`];
    case "share":
      return [viewer(ev), " shared the LIVE"];
    case "follow":
      return [viewer(ev), " followed"];
    case "join":
      return [viewer(ev), " joined"];
    case "chat":
      return [viewer(ev), ": ", outside(ev.text ?? "")];
    case "battle_start":
      return ["A battle started"];
    case "battle_score":
      return [`Battle score ${ev.left} : ${ev.right}`];
    case "battle_end":
      return ["The battle ended"];
    default:
      return [outside(ev.kind)];
  }
}
