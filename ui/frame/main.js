// The page of the main window and of every pop-out window. The window's
// label picks what it shows: "main" is the whole studio, "pop-<section>"
// that one section alone. Which sections are popped out is the studio's to
// remember (popout_list), not the page's.
import { h } from "../components/index.js";
import { windowLabel } from "../lib/bridge.js";
import { mountStudio } from "./studio.js";
import { SectionView } from "./section_view.js";
import { sectionNamed } from "./sections.js";

function mountPopout(name) {
  const section = sectionNamed(name) ?? { name, title: name, empty: "This section is not part of the studio." };
  document.body.dataset.window = "popout";
  // Named as the studio names the window: "<section> - <product>".
  document.title = `${section.title} - ${document.title}`;
  const view = new SectionView(section);
  document.body.append(h("main", { class: "popout" }, view.element));
  view.mount({ window: `pop-${name}`, popped: true });
}

const label = windowLabel();
if (label.startsWith("pop-")) mountPopout(label.slice("pop-".length));
else mountStudio(document.body);
