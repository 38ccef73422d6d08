// The account panel: signed out, an e-mailed code or TikTok in the browser
// signs in; signed in, the account and its TikTok link, and signing out.
// Every refusal shows in the command's own words.
import { act, button, fill, group, h, inlineNote, textField } from "../../components/index.js";
import { accountChanged, accountText } from "../../lib/account.js";
import { libraryProxy } from "./proxy.js";

export function mountAccount(root, cleanup) {
  const note = inlineNote({ id: "account-note" });
  const body = h("div", { class: "stack", id: "account-panel" });
  root.append(group("Your account", body, note.element));
  let stopped = false;
  cleanup.add(() => {
    stopped = true;
  });

  const changed = (status) => {
    if (stopped) return;
    accountChanged(status);
    show(status);
  };

  function signedOut() {
    const email = textField("E-mail address", { id: "account-email", placeholder: "you@example.com" });
    const code = textField("Code from the e-mail", { id: "account-code", placeholder: "123456" });
    const send = button("E-mail me a code", { id: "account-send-code", kind: "primary" });
    const verify = button("Sign in", { id: "account-verify", kind: "primary" });
    const tiktok = button("Sign in with TikTok", { id: "account-tiktok" });
    const codeRow = h("div", { class: "row", hidden: true }, code.element, verify);
    const sendCode = () => act(send, note, async () => {
      await libraryProxy.sendCode(email.input.value);
      codeRow.hidden = false;
      note.info(`We sent a code to ${email.input.value.trim()}. Enter it below.`);
      code.input.focus();
    });
    const signIn = () => act(verify, note, async () => changed(await libraryProxy.verify(email.input.value, code.input.value)));
    send.addEventListener("click", sendCode);
    verify.addEventListener("click", signIn);
    email.input.addEventListener("keydown", (event) => event.key === "Enter" && sendCode());
    code.input.addEventListener("keydown", (event) => event.key === "Enter" && signIn());
    tiktok.addEventListener("click", () => browserSignIn(tiktok, "signin"));
    return [
      h("p", {}, "Sign in with your zarnell.app account to see your clips and make new ones."),
      h("div", { class: "row" }, email.element, send), codeRow,
      h("div", { class: "row" }, tiktok),
    ];
  }

  // The studio opens the browser and waits on 127.0.0.1 for its answer;
  // Cancel ends the wait.
  async function browserSignIn(control, mode) {
    const cancel = button("Cancel", { id: "account-tiktok-cancel" });
    cancel.addEventListener("click", () => act(cancel, note, () => libraryProxy.tiktokCancel()));
    const waiting = h("div", { class: "row", id: "account-tiktok-wait" }, h("span", {}, "Finish signing in in your browser…"), cancel);
    body.append(waiting);
    const status = await act(control, note, () => libraryProxy.tiktokSignIn(mode));
    waiting.remove();
    if (status) changed(status);
  }

  function signedIn(status) {
    const out = button("Sign out", { id: "account-sign-out" });
    out.addEventListener("click", () => act(out, note, async () => {
      await libraryProxy.signOut();
      changed(await libraryProxy.account());
    }));
    const link = status.tiktok
      ? button("Unlink TikTok", { id: "account-tiktok-unlink" })
      : button("Link TikTok", { id: "account-tiktok-link" });
    link.addEventListener("click", () => status.tiktok
      ? act(link, note, async () => changed(await libraryProxy.tiktokUnlink()))
      : browserSignIn(link, "link"));
    return [
      h("p", { id: "account-signed-in" }, "Signed in as ", h("strong", {}, accountText(status))),
      h("div", { class: "row" }, link, out),
    ];
  }

  function show(status) {
    body.dataset.signedIn = String(!!status?.signedIn);
    fill(body, status?.signedIn ? signedIn(status) : signedOut());
  }

  libraryProxy.account().then((status) => !stopped && show(status), (failure) => {
    if (stopped) return;
    show(null);
    note.error(failure);
  });
}
