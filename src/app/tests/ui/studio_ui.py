"""The studio used through its own pages, as a person uses it.

`Studio` starts the real studio program (ZZ_STUDIO) through WebKit's WebDriver
in a home folder of its own, on the test's X display (DISPLAY). The driver runs
it with --automation, so each of the studio's windows ("main", "cameras",
"pop-<section>") is a window handle of the session. A test finds a window by
its label, clicks, types and drags in it, reads what it shows, calls commands
through its page's bridge and checks its screenshots. Every wait watches for
its condition until a deadline; none sleeps a fixed time.
"""
import ctypes
import faulthandler
import io
import os
import pkgutil
import re
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest

from PIL import Image, ImageStat
from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.remote.file_detector import UselessFileDetector
from selenium.webdriver.support.select import Select
from selenium.webdriver.webkitgtk.options import Options

PRODUCT = "Zarnell Zovuzo"
# Only a hang reaches this: the studio under the sanitizers on a loaded machine
# can take minutes to start its pages, and a wait that gives up sooner fails a
# studio that works.
HANG = 240.0
# Where a test that is asked for one keeps a picture of the main window.
SCREENSHOT_ENV = "ZZ_UI_SCREENSHOT"

_LABEL = "return document.readyState === 'complete' && window.zarnell ? zarnell.window : null;"
_INVOKE = """
const [name, args, done] = arguments;
zarnell.invoke(name, args).then(value => done({value}), failure => done({failure}));
"""
# Keeps every payload of one event the page hears from now on.
_RECORD = """
const [event] = arguments;
window.__heard = window.__heard || {};
if (!window.__heard[event]) {
  window.__heard[event] = [];
  zarnell.listen(event, ({payload}) => window.__heard[event].push(payload));
}
"""
_HEARD = "return (window.__heard || {})[arguments[0]] || [];"
# The first element `css` matches that is shown, by WebDriver's own test of "displayed" (Selenium's, which
# its is_displayed runs in the page); with `property`, that element's property, as {value}. One call to the
# page instead of one to find the elements, one per element to test it and one to read it.
_FIRST_SHOWN = """
const [css, property] = arguments;
const shown = (%s);
for (const found of document.querySelectorAll(css))
  if (shown(found)) return property ? {value: found[property]} : found;
return null;
""" % pkgutil.get_data("selenium.webdriver.remote", "isDisplayed.js").decode("utf8")
# A transparent pixel in the page's corner, its colour changed at every frame until _REPAINT_STOP: each
# change is a paint of the page that changes no pixel of it. Outside the body, so no text or layout has it.
_REPAINT = """
const pixel = document.createElement("div");
pixel.style.cssText = "position: fixed; left: 0; top: 0; width: 1px; height: 1px; pointer-events: none";
document.documentElement.append(pixel);
let odd = false;
const timer = setInterval(() => { odd = !odd; pixel.style.background = odd ? "rgba(1, 1, 1, 0)" : "transparent"; }, 16);
window.__repaintStop = () => { clearInterval(timer); pixel.remove(); };
"""
_REPAINT_STOP = "if (window.__repaintStop) window.__repaintStop();"
_OPTION_TEXTS = "return Array.from(arguments[0].options, (option) => option.text);"
_SANITIZER_REPORT = re.compile(r"ERROR: \w*Sanitizer|runtime error:")


class _StudioOptions(Options):
    """A session that asks for the studio by the name it gives itself, so that no other program passes for it."""

    @property
    def default_capabilities(self):
        return {"browserName": PRODUCT}


class _TestCertificateOptions(_StudioOptions):
    """A session whose pages take a test server's own certificate (a loopback socket's)."""

    @property
    def default_capabilities(self):
        return {**super().default_capabilities, "acceptInsecureCerts": True}


class CommandFailed(AssertionError):
    """A command answered with a failure; `failure` is its value."""

    def __init__(self, name, failure):
        super().__init__(f"{name} failed: {failure!r}")
        self.failure = failure


def wait_for(what, condition, deadline=HANG):
    """Polls `condition` until it gives a true value, which is returned; fails naming `what` at the deadline."""
    end = time.monotonic() + deadline
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out after {deadline:.0f} s waiting for {what}")
        time.sleep(0.05)


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _accepts(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def _gone(pid):
    """Whether the process has ended (a zombie its parent has not reaped yet counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rpartition(")")[2].split()[0] == "Z"
    except (FileNotFoundError, ProcessLookupError):  # gone before, or while, its record was read
        return True


def _children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    if int(stat.read().rpartition(")")[2].split()[1]) == pid:
                        found.append(int(entry))
            except (FileNotFoundError, ProcessLookupError):
                pass
    return found


def _close_window(driver, handle):
    """Closes the window `handle` through `driver`, as its user closes it."""
    try:
        if handle is None:
            return
        driver.switch_to.window(handle)
        driver.close()
    except Exception:  # the studio or the driver may be gone before the driver answers
        pass


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("message", _ClientMessage), ("pad", ctypes.c_long * 24)]  # an XEvent's size


def _ask_to_close(pid):
    """Asks each shown window of process `pid` to close (WM_DELETE_WINDOW), as a window manager does when
    its user closes one."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), ""], capture_output=True,
                           text=True).stdout.split()
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return
    event = _Event()
    event.message.type = 33  # ClientMessage
    event.message.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.message.format = 32
    event.message.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    for window in found:
        event.message.window = int(window)
        x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def _end(pid, deadline):
    """SIGTERM, as the desktop ends a program, then SIGKILL if it has not ended by the deadline."""
    try:
        os.kill(pid, signal.SIGTERM)
        try:
            wait_for(f"process {pid} to end", lambda: _gone(pid), deadline)
        except AssertionError:
            os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def _peer_pid(path):
    """The process id of the program listening on a local packet socket, or None."""
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as client:
            client.settimeout(2)
            client.connect(path)
            credentials = client.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
            return struct.unpack("3i", credentials)[0]
    except OSError:
        return None


class Studio:
    """One start of the studio for one test program; `with Studio("name") as studio:` ends it.
    `environment` adds settings to the studio's own (a test build's pretend webcam, say);
    `test_certificates` lets the pages connect to a test server with a certificate of its own."""

    def __init__(self, name, environment=None, test_certificates=False):
        self.program = os.path.realpath(os.environ["ZZ_STUDIO"])
        self.home = tempfile.mkdtemp(prefix=f"{name}-", dir=os.environ.get("TMPDIR"))
        self.run_dir = os.path.join(self.home, "run")
        os.mkdir(self.run_dir, 0o700)
        self.env = {
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.run_dir,
            "DISPLAY": os.environ["DISPLAY"],
            "PATH": "/usr/bin:/bin",
            # The session bus's usual address, where no bus listens: without one named, every library that
            # looks for the bus forks the sanitized studio to try starting one, a dozen times a start.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(self.run_dir, "bus"),
            # WebKit's system libraries keep allocations to the end of the process.
            "ASAN_OPTIONS": "detect_leaks=0",
            # The test displays have only the software GL driver, on which WebKit's compositing redraws the
            # whole window for each new picture of the live output (a tenth of a second of processor time a
            # frame, thirty frames a second) and its GPU painting threads crash under load: the pages are
            # painted without compositing, on the processor, as they show the same (see screenshot).
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
        }
        if "UBSAN_OPTIONS" in os.environ:
            self.env["UBSAN_OPTIONS"] = os.environ["UBSAN_OPTIONS"]
        self.env.update(environment or {})
        self.options = _TestCertificateOptions if test_certificates else _StudioOptions
        self.driver_log = os.path.join(self.home, "webdriver.log")
        self.service = None
        self.driver = None
        self.studio_pid = None
        self._handles = {}
        self.closed = False
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.close()

    @property
    def log(self):
        return os.path.join(self.home, ".local/state/app.zarnell.studio.desktop/logs/studio.log")

    @property
    def data_dir(self):
        return os.path.join(self.home, ".local/share/app.zarnell.studio.desktop")

    def add_clip(self, clip):
        """Copies a clip file into the studio's clips folder, as a person puts one there; gives its new path.
        The folders are made private, as the studio keeps them."""
        folder = self.home
        for part in (".local", "share", "app.zarnell.studio.desktop", "clips"):
            folder = os.path.join(folder, part)
            os.makedirs(folder, 0o700, exist_ok=True)
            os.chmod(folder, 0o700)
        return shutil.copy(clip, folder)

    def logs(self):
        """The tails of the studio's diagnostic log and the driver's output, for a failure's message."""
        text = []
        for path in (self.log, self.driver_log):
            try:
                with open(path, errors="replace") as log:
                    text.append(f"--- {path}\n" + "".join(log.readlines()[-40:]))
            except FileNotFoundError:
                pass
        return "\n".join(text)

    # ---- starting and ending ----

    def _start_service(self):
        """WebKit's WebDriver on a free port; a port taken between the probe and its start is tried again."""
        for _ in range(5):
            port = _free_port()
            with open(self.driver_log, "ab") as log:
                self.service = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=self.env,
                                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
            wait_for("WebDriver to listen", lambda: self.service.poll() is not None or _accepts(port), 60)
            if self.service.poll() is None:
                return port
            self.service = None
        raise AssertionError("WebDriver did not start:\n" + self.logs())

    def _start(self):
        port = self._start_service()
        options = self.options()
        options.binary_location = self.program
        options.add_argument("--automation")
        self.driver = webdriver.Remote(command_executor=f"http://127.0.0.1:{port}", options=options)
        self.driver.set_script_timeout(HANG)
        self.studio_pid = wait_for("the studio's process", self._find_studio, 30)
        self.window("main")

    def _find_studio(self):
        for pid in _children(self.service.pid):
            try:
                if os.path.realpath(f"/proc/{pid}/exe") == self.program:
                    return pid
            except OSError:
                pass
        return None

    def close(self):
        """Quits the studio (see _quit) and removes its home. Fails when the studio did not quit or its
        output holds a sanitizer's report."""
        if self.closed:
            return
        self.closed = True
        problems = self._quit()
        # The studio's standard error is the driver's, which is in the driver's log.
        if os.path.exists(self.driver_log):
            with open(self.driver_log, errors="replace") as log:
                if _SANITIZER_REPORT.search(log.read()):
                    problems.append("a sanitizer reported an error in the studio")
        report = self.logs() if problems else ""
        shutil.rmtree(self.home, ignore_errors=True)
        if problems:
            raise AssertionError("; ".join(problems) + "\n" + report)

    def restart(self):
        """Quits the studio as the user does and starts it again in the same home, as a person opens it
        again; fails when it did not quit."""
        problems = self._quit()
        if problems:
            raise AssertionError("; ".join(problems) + "\n" + self.logs())
        self._handles = {}
        self._start()

    def _quit(self):
        """Closes the main window as the user does, so the studio quits in its own time (the driver would
        kill it when the session ends), then ends the session, the driver and the camera daemon the studio
        started. Gives what went wrong."""
        problems = []
        if self.driver and self.running():
            # The driver answers the close once the studio has, and a studio that quits first can leave it
            # waiting for good: the studio quitting is what counts, so the close goes from a thread of its
            # own and its answer is not waited for.
            seen = os.path.getsize(self.log) if os.path.exists(self.log) else 0
            threading.Thread(target=_close_window, args=(self.driver, self._handles.get("main")),
                             daemon=True).start()
            try:
                # The driver sometimes never passes the close on (the studio logs none): the window is then
                # asked to close as a window manager asks, which is what a person's close is.
                try:
                    wait_for("the close to reach the studio", lambda: _gone(self.studio_pid) or
                             "close-requested window=main" in self._log_after(seen), HANG / 4)
                except AssertionError:
                    _ask_to_close(self.studio_pid)
                wait_for("the studio to quit", lambda: _gone(self.studio_pid))
            except AssertionError:
                problems.append("the studio did not quit when its main window closed")
                _end(self.studio_pid, 10)
        if self.driver:
            # With the studio gone, ending the driver below ends the session too; a driver still waiting
            # for the closed window would not answer the session's end either.
            if self.studio_pid is None or self.running():
                try:
                    self.driver.quit()
                except WebDriverException:
                    pass
            else:
                self.driver.command_executor.close()
            self.driver = None
        if self.service:
            self.service.terminate()
            try:
                self.service.wait(30)
            except subprocess.TimeoutExpired:
                self.service.kill()
                self.service.wait()
            self.service = None
        camera = _peer_pid(os.path.join(self.run_dir, "zarnell-camera", "camera.sock"))
        if camera:
            _end(camera, 10)
        return problems

    def _log_after(self, offset):
        try:
            with open(self.log, errors="replace") as log:
                log.seek(offset)
                return log.read()
        except FileNotFoundError:
            return ""

    def running(self):
        return self.studio_pid is not None and not _gone(self.studio_pid)

    def wait(self, what, condition, deadline=HANG):
        """wait_for, failing at once when the studio has ended, with the logs in the failure."""

        def done():
            if not self.running():
                raise AssertionError(f"the studio ended while waiting for {what}")
            return condition()

        try:
            return wait_for(what, done, deadline)
        except AssertionError as failure:
            raise AssertionError(f"{failure}\n{self.logs()}") from None

    # ---- windows ----

    def _label_of(self, handle):
        try:
            self.driver.switch_to.window(handle)
            return self.driver.execute_script(_LABEL)
        except WebDriverException:  # closed meanwhile, or its page not ready yet
            return None

    def window(self, label, deadline=HANG):
        """Switches to the window labelled `label` once its page has loaded; gives its handle."""
        known = self._handles.get(label)
        if known in self.driver.window_handles and self._label_of(known) == label:
            return known

        def find():
            for handle in self.driver.window_handles:
                if self._label_of(handle) == label:
                    return handle
            return None

        handle = self.wait(f"the {label} window", find, deadline)
        self._handles[label] = handle
        return handle

    def labels(self):
        """The labels of the windows open now, one per window, sorted; the current window stays current."""
        current = self.driver.current_window_handle
        found = [self._label_of(handle) for handle in self.driver.window_handles]
        self.driver.switch_to.window(current)
        return sorted(label for label in found if label)

    def close_window(self, label):
        """Closes the window as the user closes it, and waits until its handle is gone."""
        handle = self.window(label)
        self.driver.close()
        self.wait(f"the {label} window to close", lambda: handle not in self.driver.window_handles)
        self._handles.pop(label, None)

    # ---- the page of the current window ----

    def invoke(self, name, args=None):
        """Calls a command through the page's bridge, as the page does; gives its answer or raises CommandFailed."""
        answer = self.driver.execute_async_script(_INVOKE, name, args or {})
        if "failure" in answer:
            raise CommandFailed(name, answer["failure"])
        return answer.get("value")

    def record(self, event):
        """Makes the page keep every payload of `event` it hears from now on (see heard)."""
        self.driver.execute_script(_RECORD, event)

    def heard(self, event):
        return self.driver.execute_script(_HEARD, event)

    def wait_heard(self, event, payload, deadline=HANG):
        self.wait(f"{event} with {payload!r}", lambda: payload in self.heard(event), deadline)

    def element(self, css, deadline=HANG):
        """The first element matching `css` once it is shown."""
        return self.wait(f"{css} to show", lambda: self.driver.execute_script(_FIRST_SHOWN, css, None), deadline)

    def use(self, css, action, deadline=HANG):
        """action(element) on the element `css` matches once it shows, looked up again when the page
        replaced it meanwhile (a list drawn anew on an event); gives action's result."""

        def done():
            try:
                return (action(self.element(css, deadline)),)
            except StaleElementReferenceException:
                return None

        return self.wait(f"{css} to stay while it is used", done, deadline)[0]

    def attribute(self, css, name):
        return self.use(css, lambda found: found.get_attribute(name))

    def box(self, css):
        """Where the element is in the window's screenshot: (left, top, right, bottom)."""
        rect = self.use(css, lambda found: found.rect)
        return (round(rect["x"]), round(rect["y"]), round(rect["x"] + rect["width"]), round(rect["y"] + rect["height"]))

    def text(self, css="body"):
        """The text the first element matching `css` shows once it is shown, as the engine lays it out
        (WebDriver's own reading leaves out text inside clipped inline boxes such as the status line's)."""
        return self.wait(f"{css} to show", lambda: self.driver.execute_script(_FIRST_SHOWN, css, "innerText"))["value"]

    def wait_text(self, text, css="body", deadline=HANG):
        """Waits until the element shows `text`."""
        self.wait(f"{text!r} in {css}", lambda: text in self.text(css), deadline)

    def click(self, css):
        self.use(css, lambda found: found.click())

    def flip(self, switch_id):
        """Flips the switch (a checkbox shown as a toggle) by clicking its label, which is what a person sees."""
        self.click(f'label[for="{switch_id}"]')

    def choose(self, css, text):
        """Picks the option showing `text` in the drop-down list once the list offers it."""
        # The list's texts read in one call: read one by one, an option the page replaced meanwhile (a list
        # drawn anew on an event) failed the read with the driver's "Could not parse element text".
        self.wait(f"{text!r} offered in {css}",
                  lambda: text in self.use(css, lambda found: self.driver.execute_script(_OPTION_TEXTS, found)))
        self.use(css, lambda found: Select(found).select_by_visible_text(text))

    def type(self, css, text):
        """Replaces what the field holds with `text`, typed key by key."""
        field = self.element(css)
        field.clear()
        # Typed as keys even when the text names a file here (Selenium would upload that file).
        with self.driver.file_detector_context(UselessFileDetector):
            field.send_keys(text)

    def pick_file(self, css, path):
        """Picks the file at `path` in the file field `css`, as a person picks it in the file chooser."""
        field = self.element(css)
        # Named as a path here: this driver takes no files sent to it, and runs where the file is.
        with self.driver.file_detector_context(UselessFileDetector):
            field.send_keys(path)

    def drag(self, css, dx, dy, at=None):
        """Presses on the element's centre (or `at`, an offset from it in CSS pixels), moves by (dx, dy)
        CSS pixels and lets go. On a loaded machine WebKit's driver can give up on the pointer's moves with
        an empty error; then the button is let go and the whole drag done again."""

        def dragged():
            actions = ActionChains(self.driver)
            try:
                if at:
                    actions.move_to_element_with_offset(self.element(css), *at).click_and_hold()
                else:
                    actions.click_and_hold(self.element(css))
                actions.move_by_offset(dx, dy).release().perform()
                return True
            except WebDriverException as failure:
                if failure.msg:
                    raise
                actions.reset_actions()
                return False

        self.wait(f"a drag on {css}", dragged)

    # ---- the studio camera ----

    def camera_frame(self):
        """One frame of the studio camera, read as any program reads it (LENSPORT_DUMP), or None when none
        came in time."""
        socket_path = os.path.join(self.run_dir, "zarnell-camera", "camera.sock")
        with tempfile.TemporaryDirectory(dir=self.home) as out:
            done = subprocess.run([os.environ["LENSPORT_DUMP"], "--socket", socket_path, "--out", out, "--count", "1",
                                   "--timeout-ms", "10000"], capture_output=True, text=True)
            if done.returncode != 0:
                return None
            with Image.open(os.path.join(out, "frame-0001.png")) as picture:
                return picture.convert("RGB")

    # ---- screenshots ----

    def screenshot(self):
        """The current window's page as it is shown now, an RGB picture. WebKit's driver takes it after the
        page's next paint, which a page painted without compositing makes only when something on it changes:
        the page repaints one transparent pixel until the picture is taken."""
        self.driver.execute_script(_REPAINT)
        try:
            png = self.driver.get_screenshot_as_png()
        finally:
            self.driver.execute_script(_REPAINT_STOP)
        return Image.open(io.BytesIO(png)).convert("RGB")

    def save_screenshot(self, path):
        """A PNG of the current window, compressed hard enough to be kept in the repository."""
        self.screenshot().save(path, optimize=True)

    def keep_main_screenshot(self):
        """Saves the main window's picture where SCREENSHOT_ENV names, when it names a path."""
        path = os.environ.get(SCREENSHOT_ENV)
        if path:
            self.window("main")
            self.save_screenshot(path)


# A driver call that never answers is caught by no wait: shortly before ctest's
# limit (300 s) the program's stacks are printed, to show where it hung.
HUNG_REPORT = 280.0


class StudioTest(unittest.TestCase):
    """Cases of one test program, sharing its one studio start; each case begins in the main window."""

    studio = None
    # Settings the program's studio starts with, beside its private home.
    environment = {}
    test_certificates = False

    @classmethod
    def setUpClass(cls):
        faulthandler.dump_traceback_later(HUNG_REPORT)
        cls.studio = Studio(cls.__name__, cls.environment, cls.test_certificates)

    @classmethod
    def tearDownClass(cls):
        cls.studio.close()

    def setUp(self):
        self.studio.window("main")


def mean_colour(picture, box):
    """The mean (r, g, b) of the picture inside box = (left, top, right, bottom)."""
    return tuple(round(channel) for channel in ImageStat.Stat(picture.crop(box)).mean)


def near(colour, wanted, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def shows_colour(picture, box, wanted, tolerance=8):
    """Whether some pixel inside the box is near `wanted` (text or a mark drawn there)."""
    return any(near(pixel, wanted, tolerance) for pixel in picture.crop(box).getdata())


# The two halves of the split pictures the tests show: the clip fixture and a test build's pretend webcam.
SPLIT_LEFT = (0x30, 0x50, 0xC0)
SPLIT_RIGHT = (0xC0, 0x50, 0x30)


def output_halves(studio, canvas="#output-canvas"):
    """The mean colours of the live output's (or another canvas') left and right halves as the main window
    shows them now, each taken inside its half, away from the middle and the edges."""
    studio.window("main")
    left, top, right, bottom = studio.box(canvas)
    width, height = right - left, bottom - top
    picture = studio.screenshot()

    def part(start, end):
        return mean_colour(picture, (left + round(width * start), top + round(height * 0.3),
                                     left + round(width * end), top + round(height * 0.7)))

    return part(0.1, 0.4), part(0.6, 0.9)


def shows_split(studio, left, right, tolerance=24, canvas="#output-canvas"):
    """Whether the main window's live output (or `canvas`) shows `left` on its left half and `right` on its right."""
    shown = output_halves(studio, canvas)
    return near(shown[0], left, tolerance) and near(shown[1], right, tolerance)


def output_frames(studio):
    """How many pictures of the live output the main window has drawn."""
    return int(studio.attribute("figure.output", "data-frames"))
