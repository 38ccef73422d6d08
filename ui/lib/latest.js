// Sends only the newest value while a drag is on: one command in flight at a
// time, and the value set meanwhile goes next, so a slider never queues up
// a backlog of stale looks.
export function latest(send) {
  let busy = false;
  let pending = null;
  const run = async (value) => {
    busy = true;
    try {
      await send(value);
    } catch {
      // A failure while dragging shows when the control is let go.
    } finally {
      busy = false;
      if (pending) {
        const next = pending.value;
        pending = null;
        run(next);
      }
    }
  };
  return (value) => {
    if (busy) pending = { value };
    else run(value);
  };
}
