// Reads RandR's outputs on an X connection of our own, whose errors stay on it.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <span>

#include "displays/displays.hpp"
#include "x11capture/connection.hpp"

namespace displays {
namespace {

// unique_ptr calls these deleters for non-null pointers only, so a failed request needs no case of
// its own.
struct ResourcesFree {
  void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputFree {
  void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
struct PropertyFree {
  void operator()(unsigned char* p) const { XFree(p); }
};
struct CrtcFree {
  void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
};

// The output's EDID property; empty when it has none.
std::vector<std::uint8_t> read_edid(::Display* x, RROutput output, Atom edid) {
  // The atom is None when nothing on this X server has ever used the name "EDID", so no output can
  // have the property.
  if (edid == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units: 256 asks for up to 1024 bytes.
  const int status =
      XRRGetOutputProperty(x, output, edid, 0, 256, False, False, AnyPropertyType, &type, &format, &items, &left, &data);
  const std::unique_ptr<unsigned char, PropertyFree> owned(data);
  // A missing property still returns Success, but with format 0. At format 8 `items` is a count of
  // bytes, which the copy below relies on.
  if (status != Success || format != 8 || !data) return {};
  return {data, data + items};
}

}  // namespace

std::vector<Output> active_outputs() {
  auto connection = x11capture::Connection::open();
  if (!connection) return {};
  ::Display* x = connection->x();
  int event = 0, error = 0;
  if (!XRRQueryExtension(x, &event, &error)) return {};
  const ::Window root = DefaultRootWindow(x);
  // The Current variant returns the configuration the server already holds and does not probe the
  // monitors again, which can be slow.
  std::unique_ptr<XRRScreenResources, ResourcesFree> resources(XRRGetScreenResourcesCurrent(x, root));
  if (!resources) return {};
  const RROutput primary = XRRGetOutputPrimary(x, root);
  const Atom edid = XInternAtom(x, "EDID", True);
  std::vector<Output> found;
  for (RROutput id : std::span(resources->outputs, static_cast<std::size_t>(resources->noutput))) {
    std::unique_ptr<XRROutputInfo, OutputFree> info(XRRGetOutputInfo(x, resources.get(), id));
    // A monitor can be plugged in yet switched off; it then has no CRTC, and so no rectangle to
    // report.
    if (!info || info->connection != RR_Connected || info->crtc == 0) continue;
    std::unique_ptr<XRRCrtcInfo, CrtcFree> crtc(XRRGetCrtcInfo(x, resources.get(), info->crtc));
    if (!crtc || crtc->width == 0 || crtc->height == 0) continue;
    found.push_back({std::string(info->name, static_cast<std::size_t>(info->nameLen)), crtc->x, crtc->y, crtc->width,
                     crtc->height, id == primary, read_edid(x, id, edid)});
  }
  // Xlib reports some errors only after a round trip. If this one fails, the whole list is
  // dropped, so callers never get a partial one.
  if (!connection->sync()) return {};
  return found;
}

}  // namespace displays
