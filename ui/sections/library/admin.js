// The administrator's screens, shown only while the web service answers the
// account as an admin: searching users (with their photos), the video list
// with its cache, giving a video to a user, and uploading a video file.
import {
  act, button, chooser, clipPoster, clipTitle, fill, group, h, inlineNote, listView, progressBar, textField,
} from "../../components/index.js";
import { ASPECTS, UPLOAD_KINDS } from "../../lib/vocabularies.js";
import { libraryProxy } from "./proxy.js";

// The video's first picture as PNG bytes: the service shows it as the poster.
async function stillOf(file) {
  const video = h("video", { muted: true, preload: "auto", src: URL.createObjectURL(file) });
  try {
    await new Promise((resolve, reject) => {
      video.addEventListener("loadeddata", resolve, { once: true });
      video.addEventListener("error", () => reject("The video could not be read."), { once: true });
    });
    const canvas = h("canvas", { width: video.videoWidth, height: video.videoHeight });
    canvas.getContext("2d").drawImage(video, 0, 0);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
    return new Uint8Array(await blob.arrayBuffer());
  } finally {
    URL.revokeObjectURL(video.src);
  }
}

function usersPart(state) {
  const note = inlineNote({ id: "admin-users-note" });
  const query = textField("Find a user", { id: "admin-user-query", placeholder: "Name or e-mail", onenter: () => search.click() });
  const search = button("Search", { id: "admin-user-search" });
  const list = listView("Users", { id: "admin-users", empty: "No users found." });
  search.addEventListener("click", () => act(search, note, async () => {
    const users = await libraryProxy.adminUsers(query.input.value);
    list.show(users, (user) => {
      const photo = h("img", { class: "admin-photo", alt: "" });
      if (user.avatarUrl) libraryProxy.adminAvatar(user.avatarUrl).then((data) => data && (photo.src = data), () => {});
      const pick = button("Choose", { id: `admin-user-${user.id}` });
      pick.addEventListener("click", () => state.choose(user));
      return h("div", { class: "row" }, photo, h("span", {}, user.name || user.email || user.tiktokUsername || user.id), pick);
    });
  }));
  return group("Users", h("div", { class: "row" }, query.element, search), list.element, note.element);
}

function videosPart(state) {
  const note = inlineNote({ id: "admin-videos-note" });
  const query = textField("Find a video", { id: "admin-video-query", onenter: () => search.click() });
  const search = button("Search", { id: "admin-video-search" });
  const list = listView("Videos", { id: "admin-videos", empty: "No videos." });
  const busy = progressBar("Downloading", { id: "admin-video-download" });
  let videos = [];
  const render = () => list.show(videos, (video) => {
    const actions = [];
    if (!video.localPath && video.status === "ready") {
      const fetch = button("Download", { id: `admin-download-${video.id}` });
      fetch.addEventListener("click", async () => {
        busy.busy();
        const path = await act(fetch, note, () => libraryProxy.adminDownload(video.id));
        busy.set(null);
        if (path) (video.localPath = path), render();
      });
      actions.push(fetch);
    }
    const give = button("Give to the chosen user", { id: `admin-assign-${video.id}` });
    give.addEventListener("click", () => act(give, note, async () => {
      const user = state.chosen();
      if (!user) return note.info("Choose a user first.");
      await libraryProxy.adminAssign(video.id, user.id);
      note.info(`Given to ${user.name || user.id}.`);
    }));
    actions.push(give);
    const who = (video.assignedTo ?? []).map((entry) => entry.label).join(", ");
    return h("div", { class: "clip-row", id: `admin-video-${video.id}` }, clipPoster(video),
      h("div", { class: "clip-text" }, h("span", { class: "clip-title" }, clipTitle(video)),
        h("span", { class: "clip-state" }, video.creator?.displayName ?? "", who ? ` · given to ${who}` : "",
          video.localPath ? " · Downloaded" : "")),
      h("div", { class: "row" }, actions));
  });
  search.addEventListener("click", () => act(search, note, async () => {
    videos = (await libraryProxy.adminVideos(query.input.value)).items;
    render();
  }));
  return group("Videos", h("div", { class: "row" }, query.element, search), busy.element, list.element, note.element);
}

function uploadPart(state) {
  const note = inlineNote({ id: "admin-upload-note" });
  const fileId = "admin-upload-file";
  const file = h("input", { type: "file", id: fileId, accept: "video/*", "aria-label": "Video file" });
  const kind = chooser("What it is for", { id: "admin-upload-kind", options: UPLOAD_KINDS, value: "clip" });
  const aspect = chooser("Shape", { id: "admin-upload-aspect", options: ASPECTS, value: "9:16" });
  const title = textField("Title", { id: "admin-upload-title" });
  const send = button("Upload", { id: "admin-upload", kind: "primary" });
  const progress = progressBar("Uploading", { id: "admin-upload-progress" });
  send.addEventListener("click", () => act(send, note, async () => {
    const chosen = file.files[0];
    if (!chosen) return note.info("Choose a video file first.");
    progress.busy();
    try {
      const still = await stillOf(chosen);
      const body = new Blob([chosen, still]);
      const headers = { "x-still": String(still.length), "x-kind": kind.select.value, "x-aspect": aspect.select.value,
        "x-title": encodeURIComponent(title.input.value), "x-user": state.chosen()?.id ?? "" };
      const answer = await libraryProxy.adminUpload(body, headers);
      note.info(`Uploaded. The video is being made ready (${answer.jobId}).`);
    } finally {
      progress.set(null);
    }
  }));
  return group("Upload a video", h("div", { class: "field" }, h("label", { for: fileId }, "Video file"), file),
    kind.element, aspect.element, title.element, h("div", { class: "row" }, send), progress.element, note.element);
}

// Fills `root` with the admin screens for an admin account, else empties it.
export function showAdmin(root, status) {
  if (!status?.isAdmin) return fill(root);
  let chosen = null;
  const chosenText = h("p", { id: "admin-chosen" }, "No user chosen.");
  const state = {
    chosen: () => chosen,
    choose(user) {
      chosen = user;
      chosenText.textContent = `Chosen: ${user.name || user.email || user.id}`;
    },
  };
  return fill(root, h("h2", {}, "Admin"), chosenText, usersPart(state), videosPart(state), uploadPart(state));
}
