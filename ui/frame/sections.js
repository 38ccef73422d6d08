// The sections of the studio in the order the main window lists them, with
// the titles their pop-out windows carry and the module of each one's page
// (`load`). The sections after the
// eleven have no window of their own (`popout: false`): the studio opens
// pop-outs for those eleven only, the support chat's unread count reaches
// the main window alone, and phones are paired and signalled from there.

export const SECTIONS = [
  { name: "setup", title: "Camera setup", load: () => import("../sections/setup/index.js") },
  { name: "player", title: "Player", load: () => import("../sections/player.js") },
  { name: "monitor", title: "Monitor", load: () => import("../sections/monitor.js") },
  { name: "library", title: "Library", load: () => import("../sections/library/index.js") },
  { name: "create", title: "Create", load: () => import("../sections/create.js") },
  { name: "chat", title: "Live chat", load: () => import("../sections/chat/index.js") },
  { name: "events", title: "Live events", load: () => import("../sections/events/index.js") },
  { name: "soundfx", title: "Sound FX", load: () => import("../sections/soundfx.js") },
  { name: "powers", title: "Powers", load: () => import("../sections/powers/index.js") },
  { name: "deck", title: "Stream Deck", load: () => import("../sections/deck/index.js") },
  { name: "sound", title: "Sound", load: () => import("../sections/sound/index.js") },
  { name: "scenes", title: "Scenes", popout: false, load: () => import("../sections/scenes/index.js") },
  { name: "captions", title: "Captions", popout: false, load: () => import("../sections/captions.js") },
  { name: "rim", title: "Rim light", popout: false, load: () => import("../sections/rim.js") },
  { name: "phones", title: "Phones and guests", popout: false, load: () => import("../sections/phones/index.js") },
  { name: "support", title: "Support", popout: false, load: () => import("../sections/support/index.js") },
];

export const sectionNamed = (name) => SECTIONS.find((section) => section.name === name);
