// The clip library: the streamer's jobs with their posters and states as the
// job watcher reports them ("studio://jobs"), each clip's download into the
// clip cache ("studio://clip-cached"), playing it on camera and hiding it.
import { act, button, clipPoster, clipStateText, clipTitle, group, h, inlineNote, listView, progressBar, toggle } from "../../components/index.js";
import { onAccountChange } from "../../lib/account.js";
import { call } from "../../lib/bridge.js";

export function mountClips(root, cleanup) {
  const note = inlineNote({ id: "library-note" });
  const list = listView("Your clips", { id: "library-list", empty: "No clips yet." });
  const downloading = progressBar("Downloading", { id: "library-download" });
  const refresh = button("Check for new clips", { id: "library-refresh" });
  let hidden = false;
  const showHidden = toggle("Show hidden clips", { id: "library-hidden", onchange: (on) => {
    hidden = on;
    load();
  } });
  const loop = toggle("Play in a loop", { id: "library-loop" });
  const more = button("More", { id: "library-more" });
  more.hidden = true;
  root.append(group("Your clips", h("div", { class: "row" }, refresh, showHidden.element, loop.element), downloading.element,
    list.element, more, note.element));

  let clips = [];
  let cursor = null;
  const render = () => list.show(clips, row);

  function row(job) {
    const ready = job.status === "ready";
    const actions = [];
    if (ready && !job.sound) {
      const play = button("Play on camera", { id: `clip-play-${job.id}`, kind: "primary" });
      play.addEventListener("click", () => act(play, note, async () => {
        await call("clip_play_ready", { id: job.id, looping: loop.input.checked });
        note.info(`Playing ${clipTitle(job)} on camera.`);
      }));
      actions.push(play);
    }
    if (ready && !job.localPath) {
      const download = button("Download", { id: `clip-download-${job.id}` });
      download.addEventListener("click", () => fetchClip(download, job));
      actions.push(download);
    }
    const hide = hidden ? button("Show again", { id: `clip-restore-${job.id}` }) : button("Hide", { id: `clip-hide-${job.id}` });
    hide.addEventListener("click", () => act(hide, note, async () => {
      await call("library_hide", { id: job.id, action: hidden ? "restore" : "archive" });
      clips = clips.filter((clip) => clip.id !== job.id);
      render();
    }));
    actions.push(hide);
    return h("div", { class: "clip-row", id: `clip-${job.id}`, "data-status": job.status, "data-cached": String(!!job.localPath) },
      clipPoster(job),
      h("div", { class: "clip-text" }, h("span", { class: "clip-title" }, clipTitle(job)),
        h("span", { class: "clip-state", id: `clip-state-${job.id}` }, clipStateText(job), job.localPath ? " · Downloaded" : "")),
      h("div", { class: "row" }, actions));
  }

  // The download has no steps to report: the bar runs until the file is there.
  async function fetchClip(control, job) {
    downloading.busy();
    const path = await act(control, note, () => call("clip_download", { id: job.id }));
    downloading.set(null);
    if (path) cached({ id: job.id, path });
  }

  function cached({ id, path }) {
    const clip = clips.find((item) => item.id === id);
    if (!clip || clip.localPath === path) return;
    clip.localPath = path;
    render();
  }

  async function load({ next = false } = {}) {
    const page = await act(refresh, note, () => call("library_jobs", { hidden, ...(next && cursor ? { cursor } : {}) }));
    if (!page) return;
    clips = next ? [...clips, ...page.items] : page.items;
    cursor = page.nextCursor;
    more.hidden = !cursor;
    render();
  }

  refresh.addEventListener("click", () => act(refresh, note, () => call("jobs_refresh")));
  more.addEventListener("click", () => load({ next: true }));
  cleanup.listen("studio://jobs", (event) => {
    // The watcher reports the first page of the visible clips.
    if (hidden) return;
    const later = clips.slice(event.items.length).filter((clip) => !event.items.some((item) => item.id === clip.id));
    clips = [...event.items, ...later];
    render();
    if (event.ready.length) note.info(`${event.ready.length === 1 ? "A clip is" : `${event.ready.length} clips are`} ready.`);
  });
  cleanup.listen("studio://clip-cached", cached);
  cleanup.listen("studio://jobs-signed-out", () => {
    clips = [];
    cursor = null;
    render();
  });
  cleanup.add(onAccountChange((status) => (status?.signedIn ? load() : ((clips = []), render()))));
  render();
  load();
}
