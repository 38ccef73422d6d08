/*
 * Lists the windows and the monitors of an X display, windows() and monitors() each on a
 * connection opened for that call. For windows, the atoms are looked up once, the candidates come
 * from the client list on the root window or else from the root's mapped children, and facts_of()
 * then reads them one at a time. A window that goes away meanwhile is left out and the rest carry
 * on. Errors gather on the connection, so where failed() is called decides which window an error
 * counts against. Without a connection both lists are empty.
 */
#include "x11capture/enumerate.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <fstream>
#include <span>

#include "monitors.hpp"
#include "x11capture/connection.hpp"

namespace x11capture {
namespace {

// A property's items (8, 16 or 32 bits each, 32-bit ones as longs), or nothing
// when absent or of another type.
struct Property {
  // Allocated by Xlib and freed by the destructor, so one Property takes one read and is passed by
  // reference: a copy would free the same block twice.
  unsigned char* data = nullptr;
  unsigned long count = 0;
  int format = 0;
  ~Property() {
    if (data) XFree(data);
  }
  // The span points into `data` and must not outlive this object. It is empty for a missing
  // property, whose format stays 0 or whose count is 0.
  std::span<const unsigned long> longs() const {
    return format == 32 ? std::span(reinterpret_cast<const unsigned long*>(data), count)
                        : std::span<const unsigned long>();
  }
  std::string text() const {
    return format == 8 && data ? std::string(reinterpret_cast<const char*>(data), count) : "";
  }
};

void read_property(::Display* x, Window window, Atom name, Atom type, Property& out) {
  Atom actual = None;
  unsigned long after = 0;
  // The length is counted in 32-bit units, so 1 << 20 reads up to 4 MiB and a longer value is cut
  // there.
  XGetWindowProperty(x, window, name, 0, 1 << 20, False, type, &actual, &out.format, &out.count, &after, &out.data);
  // Xlib hands back a block even when the type differs or there are no items. Freeing it on a
  // mismatch lets callers take null `data` as "absent or of another type", while a present but
  // empty property keeps its block.
  if (actual != type && out.data) {
    XFree(out.data);
    out.data = nullptr;
    out.count = 0;
  }
}

// Looked up once per listing and shared by the reads of every window, as a lookup can cost a round
// trip to the server.
struct Atoms {
  Atom client_list, wm_name, utf8, pid, type, dock, desktop;
  explicit Atoms(::Display* x)
      : client_list(XInternAtom(x, "_NET_CLIENT_LIST", False)),
        wm_name(XInternAtom(x, "_NET_WM_NAME", False)),
        utf8(XInternAtom(x, "UTF8_STRING", False)),
        pid(XInternAtom(x, "_NET_WM_PID", False)),
        type(XInternAtom(x, "_NET_WM_WINDOW_TYPE", False)),
        dock(XInternAtom(x, "_NET_WM_WINDOW_TYPE_DOCK", False)),
        desktop(XInternAtom(x, "_NET_WM_WINDOW_TYPE_DESKTOP", False)) {}
};

// WM_NAME in whatever encoding it carries, as UTF-8.
std::string legacy_title(::Display* x, Window window) {
  XTextProperty name{};
  if (!XGetWMName(x, window, &name) || !name.value) return "";
  std::string title;
  char** list = nullptr;
  int count = 0;
  // A positive result counts characters that could not be converted, so it still gives a usable
  // title; only negative values are errors. Then the raw bytes are taken as they are.
  if (Xutf8TextPropertyToTextList(x, &name, &list, &count) >= Success && list && count > 0)
    title = list[0];
  else
    title.assign(reinterpret_cast<const char*>(name.value), name.nitems);
  if (list) XFreeStringList(list);
  XFree(name.value);
  return title;
}

std::string class_name(::Display* x, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(x, window, &hint)) return "";
  std::string name = hint.res_class ? hint.res_class : "";
  // The two strings are separate allocations, so both are freed although only the class is
  // returned.
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return name;
}

std::string process_name(std::uint32_t pid) {
  std::string name;
  // The kernel keeps at most 15 characters here. If the process has ended, the file does not open
  // and the name stays empty.
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
  return name;
}

// The reads below all wait for a reply, so an error from one of them has arrived by the time
// failed() is asked at the end.
std::optional<WindowFacts> facts_of(Connection& connection, const Atoms& atoms, Window window) {
  ::Display* x = connection.x();
  connection.failed();  // from here on, an error is this window's
  WindowFacts facts;
  facts.id = static_cast<std::uint32_t>(window);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x, window, &attributes)) return std::nullopt;
  // Viewable means that the window and its ancestors are all mapped. Others are still reported,
  // with this flag false.
  facts.viewable = attributes.map_state == IsViewable;
  facts.width = attributes.width;
  facts.height = attributes.height;

  Property name, pid, types;
  read_property(x, window, atoms.wm_name, atoms.utf8, name);
  // The test is on `data`, not on the text: a UTF-8 title that is present but empty stays empty
  // and does not fall back to WM_NAME.
  facts.title = name.data ? name.text() : legacy_title(x, window);
  read_property(x, window, atoms.pid, XA_CARDINAL, pid);
  if (!pid.longs().empty()) facts.pid = static_cast<std::uint32_t>(pid.longs()[0]);
  read_property(x, window, atoms.type, XA_ATOM, types);
  // A window may name several types; one dock or desktop type among them is enough.
  for (unsigned long type : types.longs())
    if (type == atoms.dock || type == atoms.desktop) facts.ordinary = false;
  facts.app = class_name(x, window);
  if (connection.failed()) return std::nullopt;  // it went while being read
  // Only a window without a class is named after its process. This comes after the last check
  // because it sends no X request.
  if (facts.app.empty() && facts.pid) facts.app = process_name(*facts.pid);
  return facts;
}

std::vector<Window> top_level(Connection& connection, const Atoms& atoms) {
  ::Display* x = connection.x();
  const Window root = DefaultRootWindow(x);
  Property clients;
  read_property(x, root, atoms.client_list, XA_WINDOW, clients);
  // A client list that is present but empty is taken at its word: the result is empty and the tree
  // is not searched.
  if (clients.data) return {clients.longs().begin(), clients.longs().end()};

  Window parent = None, unused = None;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> mapped;
  if (!XQueryTree(x, root, &unused, &parent, &children, &count)) return mapped;
  for (Window child : std::span(children, count)) {
    XWindowAttributes attributes{};
    // Unmapped children of the root are often helper windows that never show, so they are left out
    // here.
    if (XGetWindowAttributes(x, child, &attributes) && attributes.map_state != IsUnmapped) mapped.push_back(child);
  }
  if (children) XFree(children);
  connection.failed();  // a child that went meanwhile was left out
  return mapped;
}

}  // namespace

std::vector<WindowFacts> windows() {
  auto connection = Connection::open();
  if (!connection) return {};
  const Atoms atoms(connection->x());
  std::vector<WindowFacts> found;
  for (Window window : top_level(*connection, atoms))
    if (auto facts = facts_of(*connection, atoms, window)) found.push_back(std::move(*facts));
  return found;
}

std::vector<Monitor> monitors() {
  auto connection = Connection::open();
  return connection ? monitors_on(connection->x()) : std::vector<Monitor>{};
}

std::vector<Monitor> monitors_on(::Display* x) {
  int event = 0, error = 0;
  // Without the RandR extension the list is simply empty.
  if (!XRRQueryExtension(x, &event, &error)) return {};
  int count = 0;
  // True asks for the active monitors only.
  XRRMonitorInfo* infos = XRRGetMonitors(x, DefaultRootWindow(x), True, &count);
  std::vector<Monitor> found;
  // The count is used only when a list came back. A monitor is known by its first output, so one
  // without outputs is passed over before outputs[0] is read.
  for (const XRRMonitorInfo& m : std::span(infos, infos ? static_cast<std::size_t>(count) : 0))
    if (m.noutput > 0 && m.width > 0 && m.height > 0)
      found.push_back({static_cast<std::uint32_t>(m.outputs[0]), m.x, m.y, static_cast<std::uint32_t>(m.width),
                       static_cast<std::uint32_t>(m.height)});
  if (infos) XRRFreeMonitors(infos);
  return found;
}

}  // namespace x11capture
