// Studio updates: asks whether a newer studio is offered and installs it,
// the download's progress from "update://progress". A studio that installs
// restarts, so a successful install is never answered; a failure is shown in
// the updater's own words. A studio installed as a Debian package is updated
// by the system's package manager, which asks for the password first.
import { act, button, group, h, inlineNote, progressBar } from "../../components/index.js";
import { libraryProxy } from "./proxy.js";

export function mountUpdates(root, cleanup) {
  const note = inlineNote({ id: "update-note" });
  const check = button("Check for updates", { id: "update-check" });
  const install = button("Install the update", { id: "update-install", kind: "primary" });
  install.hidden = true;
  const progress = progressBar("Downloading the update", { id: "update-progress" });
  root.append(group("Studio updates", h("div", { class: "row" }, check, install), progress.element, note.element));

  check.addEventListener("click", () => act(check, note, async () => {
    const version = await libraryProxy.checkUpdate();
    install.hidden = !version;
    note.info(version ? `Version ${version} is ready to install.` : "You have the newest studio.");
  }));
  install.addEventListener("click", () => act(install, note, async () => {
    note.info("Installing… The studio starts again when it is done. If it was installed as a Debian package, "
      + "the system asks for your password first.");
    try {
      const answer = await libraryProxy.installUpdate();
      // Answered only when nothing was installed.
      if (answer === null) {
        install.hidden = true;
        note.info("There was nothing to install.");
      }
    } finally {
      progress.set(null);
    }
  }));
  cleanup.hear(libraryProxy.onUpdateProgress, (percent) => (percent === null ? progress.busy() : progress.set(percent)));
}
