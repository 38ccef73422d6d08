// The clip library: the streamer's jobs with their posters and states as the
// job watcher reports them ("studio://jobs"), each clip's download into the
// clip cache ("studio://clip-cached"), playing it on camera or on the remote
// layer, and hiding it. A download reports no amounts, only that it runs and
// that it ended: a clip shows "Downloading…" from the click until its file
// is there. When the studio fetches a clip by itself (on the watcher's word
// that it is ready) no word comes if that fails: a clip the watcher's next
// look still finds without its file shows as not downloaded, to be fetched
// by hand.
import {
  act, button, clipPoster, clipStateText, clipTitle, group, h, inlineNote, listView, outside, progressBar, toggle,
} from "../../components/index.js";
import { onAccountChange } from "../../lib/account.js";
import { libraryProxy } from "./proxy.js";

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
  // Ids whose download runs, each asked for by its "row" or by the "watcher".
  const fetching = new Map();
  // Ids the watcher's download left without a file.
  const unfetched = new Set();
  // Paths of clips downloaded since the list was read: the watcher's event of
  // a clip that has just become ready can come after the clip is cached.
  const downloaded = new Map();
  const withFile = (items) => items.map((job) =>
    (job.localPath || !downloaded.has(job.id) ? job : { ...job, localPath: downloaded.get(job.id) }));
  const render = () => list.show(clips, row);

  function row(job) {
    const ready = job.status === "ready";
    const actions = [];
    if (ready && !job.sound) {
      const play = button("Play on camera", { id: `clip-play-${job.id}`, kind: "primary" });
      play.addEventListener("click", () => act(play, note, async () => {
        await libraryProxy.playReady(job.id, loop.input.checked);
        note.info("Playing ", outside(clipTitle(job)), " on camera.");
      }));
      actions.push(play);
    }
    if (ready && job.localPath && !job.sound) {
      const layer = button("Play on the layer", { id: `clip-layer-${job.id}` });
      layer.addEventListener("click", () => act(layer, note, async () => {
        await libraryProxy.playOnLayer(job.localPath);
        note.info("Asked the web service to play ", outside(clipTitle(job)), " on the layer.");
      }));
      actions.push(layer);
    }
    if (ready && !job.localPath) {
      // Also offered while the watcher fetches it: that download may fail without a word.
      const download = button("Download", { id: `clip-download-${job.id}` });
      download.disabled = fetching.get(job.id) === "row";
      download.addEventListener("click", () => fetchClip(job));
      actions.push(download);
    }
    const hide = hidden ? button("Show again", { id: `clip-restore-${job.id}` }) : button("Hide", { id: `clip-hide-${job.id}` });
    hide.addEventListener("click", () => act(hide, note, async () => {
      await libraryProxy.hide(job.id, hidden ? "restore" : "archive");
      clips = clips.filter((clip) => clip.id !== job.id);
      render();
    }));
    actions.push(hide);
    return h("div", { class: "clip-row", id: `clip-${job.id}`, "data-status": job.status, "data-cached": String(!!job.localPath) },
      clipPoster(job),
      h("div", { class: "clip-text" }, h("span", { class: "clip-title" }, outside(clipTitle(job))),
        h("span", { class: "clip-state", id: `clip-state-${job.id}` }, clipStateText(job), stateAfter(job))),
      h("div", { class: "row" }, actions));
  }

  function stateAfter(job) {
    if (job.localPath) return " · Downloaded";
    if (fetching.has(job.id)) return " · Downloading…";
    return unfetched.has(job.id) ? " · Not downloaded" : "";
  }

  // The bar runs while a download the user asked for does; one the watcher
  // started may fail without a word, so its row alone says it runs.
  function showFetching() {
    if ([...fetching.values()].includes("row")) downloading.busy();
    else downloading.set(null);
    render();
  }

  async function fetchClip(job) {
    unfetched.delete(job.id);
    fetching.set(job.id, "row");
    showFetching();
    const path = await act(null, note, () => libraryProxy.download(job.id));
    fetching.delete(job.id);
    if (path) cached({ id: job.id, path });
    else showFetching();
  }

  function cached({ id, path }) {
    fetching.delete(id);
    downloaded.set(id, path);
    const clip = clips.find((item) => item.id === id);
    if (clip) clip.localPath = path;
    showFetching();
  }

  async function load({ next = false } = {}) {
    const page = await act(refresh, note, () => libraryProxy.jobs(hidden, next ? cursor : undefined));
    if (!page) return;
    clips = withFile(next ? [...clips, ...page.items] : page.items);
    cursor = page.nextCursor;
    more.hidden = !cursor;
    render();
  }

  refresh.addEventListener("click", () => act(refresh, note, () => libraryProxy.refreshJobs()));
  more.addEventListener("click", () => load({ next: true }));
  cleanup.hear(libraryProxy.onJobs, (event) => {
    // The watcher reports the first page of the visible clips.
    if (hidden) return;
    const later = clips.slice(event.items.length).filter((clip) => !event.items.some((item) => item.id === clip.id));
    clips = [...withFile(event.items), ...later];
    // A download the watcher started at an earlier look and that brought no
    // file by this one has failed without a word (or runs on; its file is
    // taken when it comes).
    for (const [id, by] of fetching) {
      if (by === "watcher" && !event.ready.includes(id) && !clips.find((clip) => clip.id === id)?.localPath) {
        fetching.delete(id);
        unfetched.add(id);
      }
    }
    // The studio downloads each clip that has just become ready.
    for (const id of event.ready) {
      if (!fetching.has(id) && !clips.find((clip) => clip.id === id)?.localPath) fetching.set(id, "watcher");
    }
    showFetching();
    if (event.ready.length) note.info(`${event.ready.length === 1 ? "A clip is" : `${event.ready.length} clips are`} ready.`);
  });
  cleanup.hear(libraryProxy.onClipCached, cached);
  cleanup.hear(libraryProxy.onSignedOut, () => {
    clips = [];
    fetching.clear();
    unfetched.clear();
    downloaded.clear();
    downloading.set(null);
    cursor = null;
    render();
  });
  cleanup.add(onAccountChange((status) => (status?.signedIn ? load() : ((clips = []), render()))));
  render();
  load();
}
