// The signed-in account as the pages of one window share it: a section that
// signs in or out tells the window, and the status line and the other
// sections read the new state from the studio's answer it carries.
const EVENT = "zarnell:account";

// `status` is the account answer ({signedIn, email, tiktok, isAdmin, ...}).
export function accountChanged(status) {
  window.dispatchEvent(new CustomEvent(EVENT, { detail: status }));
}

// Calls `handler(status)` on every change; gives the function that stops.
export function onAccountChange(handler) {
  const listener = (event) => handler(event.detail);
  window.addEventListener(EVENT, listener);
  return () => window.removeEventListener(EVENT, listener);
}

// How the page names the account: its e-mail and linked TikTok name.
export function accountText(status) {
  if (!status?.signedIn) return "Not signed in";
  const email = status.email ?? "";
  return status.tiktok?.username ? `${email} (@${status.tiktok.username})`.trim() : email || "Signed in";
}
