// The approval window asks its question; the session bar shows its status
// and a Stop button. The studio sends no event when the text changes (control
// granted while the bar is open, a new question in a window still open), so
// the page asks for its prompt again every few seconds and when focused.
(() => {
  "use strict";
  const REFRESH_MS = 2000;
  const main = document.getElementById("help");
  const text = document.getElementById("text");
  const yes = document.getElementById("yes");
  const no = document.getElementById("no");
  const note = document.getElementById("note");

  const failureText = (failure) => (typeof failure === "string" ? failure : failure?.message || "Something went wrong.");

  async function answer(send, button) {
    button.disabled = true;
    note.textContent = "";
    try {
      await send();
    } catch (failure) {
      note.textContent = failureText(failure);
    } finally {
      button.disabled = false;
    }
  }

  function show(prompt) {
    main.dataset.role = prompt ? prompt.role : "none";
    main.classList.toggle("bar", prompt?.role === "bar");
    if (!prompt) {
      text.textContent = "Support is not asking anything now.";
      yes.hidden = no.hidden = true;
      return;
    }
    text.textContent = prompt.text;
    yes.textContent = prompt.yes;
    yes.hidden = false;
    no.textContent = prompt.no;
    no.hidden = prompt.role === "bar";
  }

  yes.addEventListener("click", () => answer(main.dataset.role === "bar" ? helpProxy.stop : helpProxy.approve, yes));
  no.addEventListener("click", () => answer(helpProxy.decline, no));

  // The window opens on its own, often while the person is typing to
  // support: a question takes the keyboard itself, so that a key meant for
  // something else never answers it (Tab reaches its buttons); the bar's
  // Stop, which only ends the session, takes it at once.
  let first = true;
  async function refresh() {
    try {
      const prompt = await helpProxy.prompt();
      show(prompt);
      if (first && prompt) (prompt.role === "bar" ? yes : text).focus();
      first = false;
    } catch (failure) {
      note.textContent = failureText(failure);
    }
  }
  refresh();
  setInterval(refresh, REFRESH_MS);
  window.addEventListener("focus", refresh);
})();
