// A pop-out window shows the one section its label names ("pop-library").
(() => {
  "use strict";
  const label = zarnell.window ?? "main";
  if (!label.startsWith("pop-")) return;
  const section = label.slice("pop-".length);
  document.body.dataset.section = section;
  document.getElementById("section").textContent = section;
})();
