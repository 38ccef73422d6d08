// The approval window asks its question; the session bar shows its status
// and a Stop button. The text comes from the studio when the page loads.
(async () => {
  const prompt = await zarnell.invoke("help_prompt");
  if (!prompt) return;
  const main = document.getElementById("help");
  const yes = document.getElementById("yes");
  const no = document.getElementById("no");
  main.classList.toggle("bar", prompt.role === "bar");
  document.getElementById("text").textContent = prompt.text;
  yes.textContent = prompt.yes;
  yes.hidden = false;
  if (prompt.role === "bar") {
    yes.onclick = () => zarnell.invoke("help_stop");
    return;
  }
  no.textContent = prompt.no;
  no.hidden = false;
  yes.onclick = () => zarnell.invoke("help_approve");
  no.onclick = () => zarnell.invoke("help_decline");
})();
