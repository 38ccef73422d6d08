// The commands and events of the Library section (clips, account, remote
// play, updates, the admin pages): its pages reach the studio only through
// these. Each function gives the command's answer (a promise) or, for an
// event, the function that stops listening. A unit test stands a fake in
// with `Object.assign(libraryProxy, fakes)`.
import { call, on } from "../../lib/bridge.js";

export const libraryProxy = {
  /** `{hidden, cursor?}`: a page of the Library {items, cursor}. */
  jobs: (hidden, cursor = undefined) => call("library_jobs", cursor ? { hidden, cursor } : { hidden }),
  /** Asks the job watcher to look again now. */
  refreshJobs: () => call("jobs_refresh"),
  /** `{id, looping}`: plays a ready clip on camera. */
  playReady: (id, looping) => call("clip_play_ready", { id, looping }),
  /** `{id}`: downloads a clip; gives its path. */
  download: (id) => call("clip_download", { id }),
  /** `{id, action: "archive" | "restore"}`: hides a clip or shows it again. */
  hide: (id, action) => call("library_hide", { id, action }),
  /** `fn({items, ready})` when the job watcher's list changes. */
  onJobs: (fn) => on("studio://jobs", fn),
  /** `fn({id, path})` when a clip's file is in the clip cache. */
  onClipCached: (fn) => on("studio://clip-cached", fn),
  /** `fn()` when the job watcher finds the account signed out. */
  onSignedOut: (fn) => on("studio://jobs-signed-out", fn),

  /** Gives the account {signedIn, email, tiktok, isAdmin, …}. */
  account: () => call("account_status"),
  /** `email`: sends a sign-in code to it. */
  sendCode: (email) => call("auth_start", { email }),
  /** `{email, code}`: signs in; gives the account. */
  verify: (email, code) => call("auth_verify", { email, code }),
  /** `mode`: signs in with TikTok; gives the account. */
  tiktokSignIn: (mode) => call("tiktok_sign_in", { mode }),
  /** Stops a TikTok sign-in under way. */
  tiktokCancel: () => call("tiktok_cancel"),
  /** Unlinks TikTok; gives the account. */
  tiktokUnlink: () => call("tiktok_unlink"),
  /** Signs out. */
  signOut: () => call("sign_out"),

  /** Gives whether remote play is linked. */
  remoteStatus: () => call("remote_status"),
  /** Links the layer for remote play; gives {url, connected}. */
  linkLayer: () => call("setup_layer_link"),
  /** `{path}`: asks the web service to play the clip on the layer. */
  playOnLayer: (path) => call("layer_play", { path }),
  /** Stops the layer. */
  stopLayer: () => call("layer_stop"),
  /** `fn(state)` when the player's state changes. */
  onPlayer: (fn) => on("player://state", fn),

  /** Gives the newer version, if any. */
  checkUpdate: () => call("update_check"),
  /** Installs the newer version. */
  installUpdate: () => call("update_install"),
  /** `fn(percent or null)` while an update downloads. */
  onUpdateProgress: (fn) => on("update://progress", fn),

  /** `q`: the users found [{id, name, avatarUrl, …}]. */
  adminUsers: (q) => call("admin_users", { q }),
  /** `url`: a user's photo as a data URL. */
  adminAvatar: (url) => call("admin_avatar", { url }),
  /** `q`: the videos found {items}. */
  adminVideos: (q) => call("admin_videos", { q }),
  /** `{id}`: downloads a video; gives its path. */
  adminDownload: (id) => call("admin_clip_download", { id }),
  /** `{jobId, userId}`: gives the video to the user. */
  adminAssign: (jobId, userId) => call("admin_assign", { jobId, userId }),
  /** `body` (the video then its still, a Blob) with `headers` (x-still, x-kind, x-aspect, x-title, x-user): gives {jobId}. */
  adminUpload: (body, headers) => call("admin_upload", body, { headers }),
};
