// A clip as the library and the create pages list it: its poster from the
// clip cache, its title and its state in words.
import { h } from "./dom.js";

const STATES = {
  ready: "Ready",
  processing: "Being made…",
  in_review: "In review…",
  queued: "Waiting its turn…",
};

// A file of the studio's clip folders as the pages load it.
export const assetUrl = (path) => "zarnell-asset://localhost" + encodeURI(path);

export function clipTitle(job) {
  return job.title || job.prompt || job.style || job.id;
}

export function clipStateText(job) {
  if (job.error) return `Failed: ${job.error}`;
  return STATES[job.status] ?? job.status;
}

export function clipPoster(job) {
  const title = clipTitle(job);
  return job.posterPath
    ? h("img", { class: "clip-poster", src: assetUrl(job.posterPath), alt: `Poster of ${title}` })
    : h("div", { class: "clip-poster clip-poster-none", role: "img", "aria-label": `${title} has no poster yet` });
}
