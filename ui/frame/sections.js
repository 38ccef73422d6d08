// The sections of the studio in the order the main window lists them, with
// the titles their pop-out windows carry. A section with `load` has a page;
// the others show a short note until theirs lands.

export const SECTIONS = [
  { name: "setup", title: "Camera setup", load: () => import("../sections/setup/index.js") },
  { name: "player", title: "Player", load: () => import("../sections/player.js") },
  { name: "monitor", title: "Monitor", load: () => import("../sections/monitor.js") },
  { name: "library", title: "Library", load: () => import("../sections/library/index.js") },
  { name: "create", title: "Create", load: () => import("../sections/create.js") },
  { name: "chat", title: "Live chat", empty: "The chat of your LIVE will show here." },
  { name: "events", title: "Live events", empty: "Gifts, follows and other LIVE events will show here." },
  { name: "soundfx", title: "Sound FX", empty: "Sound effects for your show will be here." },
  { name: "powers", title: "Powers", empty: "Gift powers and their cards will be set up here." },
  { name: "deck", title: "Stream Deck", empty: "Stream Deck keys will be laid out here." },
  { name: "sound", title: "Sound", empty: "Microphones and the sound mix will be set up here." },
];

export const sectionNamed = (name) => SECTIONS.find((section) => section.name === name);
