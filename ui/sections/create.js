// Making clips: the credits left, a new clip sent to be made (it shows in
// the library once the job watcher sees it), the public samples and the
// battles videos to download and play on camera, and the sound clips.
import {
  act, button, chooser, clipPoster, clipTitle, group, h, inlineNote, listView, outside, progressBar, textField,
} from "../components/index.js";
import { Cleanup, failureText } from "../lib/bridge.js";
import { createProxy } from "./create_proxy.js";
import { onAccountChange } from "../lib/account.js";
import { clipName } from "../lib/words.js";
import { ASPECTS } from "../lib/vocabularies.js";

const KINDS = [
  { value: "name", label: "A clip with your name" },
  { value: "power", label: "A power clip from your idea" },
  { value: "makeme", label: "You in a clip, from a photo" },
];

function creditsText(credits) {
  const welcome = credits.welcomeRemaining ? `, and ${credits.welcomeRemaining} welcome clips` : "";
  return `Credits left: ${credits.youbuild} for your own clips, ${credits.webuild} for clips made together${welcome}.`;
}

// The photo as Base64 without its data-URL head.
function readPhoto(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).split(",")[1] ?? "");
    reader.onerror = () => reject(reader.error?.message ?? "The photo could not be read.");
    reader.readAsDataURL(file);
  });
}

// A power clip's look: one of the service's styles (or the idea alone) and
// an optional boost, as the service offers them.
function powerStylesPart() {
  const note = inlineNote({ id: "create-styles-note" });
  const style = chooser("Style", { id: "create-style", options: [{ value: "", label: "From your idea" }] });
  const boost = chooser("Boost", { id: "create-boost", options: [{ value: "", label: "No boost" }] });
  createProxy.styles().then((choices) => {
    const options = (list) => list.map((each) => ({ value: each.id, label: each.name }));
    style.setOptions([{ value: "", label: "From your idea" }, ...options(choices.styles)]);
    boost.setOptions([{ value: "", label: "No boost" }, ...options(choices.boosts)]);
  }, (failure) => note.error(failure));
  return {
    element: h("div", { class: "row" }, style.element, boost.element, note.element),
    // The request's style and boost; none chosen sends neither.
    chosen() {
      const picked = {};
      if (style.select.value) picked.power_style = style.select.value;
      if (boost.select.value) picked.boost = boost.select.value;
      return picked;
    },
  };
}

function generatePart(cleanup) {
  const note = inlineNote({ id: "create-note" });
  const credits = h("p", { id: "create-credits", role: "status" }, "Sign in to see your credits.");
  const kind = chooser("What to make", { id: "create-kind", options: KINDS, value: "name", onchange: () => showFields() });
  const name = textField("Name", { id: "create-name" });
  const idea = textField("Your idea", { id: "create-idea", placeholder: "A dragon made of fire" });
  const prompt = textField("What happens", { id: "create-prompt" });
  const photoId = "create-photo";
  const photo = h("input", { type: "file", id: photoId, accept: "image/*", "aria-label": "Photo" });
  const photoField = h("div", { class: "field" }, h("label", { for: photoId }, "Photo"), photo);
  const aspect = chooser("Shape", { id: "create-aspect", options: ASPECTS, value: "9:16" });
  const styles = powerStylesPart();
  const generate = button("Make the clip", { id: "create-generate", kind: "primary" });

  function showFields() {
    const chosen = kind.select.value;
    name.element.hidden = chosen === "makeme";
    idea.element.hidden = chosen !== "power";
    styles.element.hidden = chosen !== "power";
    prompt.element.hidden = chosen !== "makeme";
    photoField.hidden = chosen !== "makeme";
  }

  const loadCredits = () => createProxy.credits().then((answer) => (credits.textContent = creditsText(answer)),
    (failure) => (credits.textContent = failureText(failure)));

  generate.addEventListener("click", () => act(generate, note, async () => {
    const chosen = kind.select.value;
    const request = { kind: chosen, aspect: aspect.select.value };
    if (chosen !== "makeme" && name.input.value.trim()) request.name = name.input.value;
    if (chosen === "power") {
      if (idea.input.value.trim()) request.idea = idea.input.value;
      Object.assign(request, styles.chosen());
    }
    if (chosen === "makeme") {
      request.prompt = prompt.input.value;
      request.image_base64 = photo.files[0] ? await readPhoto(photo.files[0]) : "";
    }
    await createProxy.generate(request);
    note.info("Your clip is being made. It shows in the Library when it is ready.");
    loadCredits();
  }));

  showFields();
  loadCredits();
  cleanup.add(onAccountChange(loadCredits));
  return group("Make a clip", credits, kind.element, name.element, idea.element, styles.element, prompt.element, photoField,
    aspect.element, h("div", { class: "row" }, generate), note.element);
}

// A list of clips to download into the clip cache and play on camera;
// `download(id)` gives a clip's path.
function downloadList(title, { id, load, download, empty }) {
  const note = inlineNote({ id: `${id}-note` });
  const list = listView(title, { id, empty });
  const busy = progressBar("Downloading", { id: `${id}-download` });
  const refresh = button("Refresh", { id: `${id}-refresh` });
  let clips = [];

  const playButton = (clip) => {
    const play = button("Play on camera", { id: `${id}-play-${clip.id}`, kind: "primary" });
    play.addEventListener("click", () => act(play, note, () => createProxy.play(clip.localPath)));
    return play;
  };
  const downloadButton = (clip) => {
    const fetch = button("Download", { id: `${id}-download-${clip.id}` });
    fetch.addEventListener("click", async () => {
      busy.busy();
      const path = await act(fetch, note, () => download(clip.id));
      busy.set(null);
      if (!path) return;
      clip.localPath = path;
      render();
    });
    return fetch;
  };
  const render = () => list.show(clips, (clip) => h("div", { class: "clip-row", id: `${id}-${clip.id}` },
    clipPoster(clip), h("div", { class: "clip-text" }, h("span", { class: "clip-title" }, outside(clipTitle(clip)))),
    h("div", { class: "row" }, clip.localPath ? playButton(clip) : downloadButton(clip))));

  const reload = () => act(refresh, note, async () => {
    clips = await load();
    render();
  });
  refresh.addEventListener("click", reload);
  render();
  return { element: group(title, h("div", { class: "row" }, refresh), busy.element, list.element, note.element), reload };
}

function soundsPart() {
  const note = inlineNote({ id: "sounds-note" });
  const list = listView("Your sounds", { id: "sounds-list", empty: "No sounds yet." });
  const refresh = button("Refresh", { id: "sounds-refresh" });
  const reload = () => act(refresh, note, async () => {
    const sounds = await createProxy.mySounds();
    list.show(sounds, (sound) => h("span", { id: `sound-${sound.id}` }, outside(clipTitle(sound)), " ",
      h("span", { class: "muted" }, outside(clipName(sound.localPath)))));
  });
  refresh.addEventListener("click", reload);
  list.show([], () => "");
  return { element: group("Your sounds", h("div", { class: "row" }, refresh), list.element, note.element), reload };
}

export function mount(body) {
  const cleanup = new Cleanup();
  const samples = downloadList("Samples", {
    id: "samples", empty: "No samples.", download: createProxy.downloadSample,
    load: async () => (await createProxy.samples()).items,
  });
  const battles = downloadList("Battles videos", {
    id: "battles", empty: "No battles videos. Link your TikTok account to get them.", download: createProxy.downloadBattlesVideo,
    load: async () => {
      const answer = await createProxy.battlesVideos();
      if (answer.reconnect) battlesNote.hidden = false;
      return answer.videos;
    },
  });
  const battlesNote = h("p", { class: "note note-error", hidden: true }, "Link your TikTok account again to get your battles videos.");
  battles.element.append(battlesNote);
  const sounds = soundsPart();
  body.append(h("div", { class: "create-columns" }, generatePart(cleanup),
    h("div", { class: "stack" }, samples.element, battles.element, sounds.element)));
  samples.reload();
  battles.reload();
  sounds.reload();
  return () => cleanup.run();
}
