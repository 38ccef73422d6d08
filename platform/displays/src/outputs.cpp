// Reads RandR's outputs on an X connection of our own, whose errors stay on it.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>
#include <span>

#include "displays/displays.hpp"
#include "x11capture/connection.hpp"

namespace displays {
namespace {

struct ResourcesFree {
  void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputFree {
  void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
struct CrtcFree {
  void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
};

}  // namespace

std::vector<Output> active_outputs() {
  auto connection = x11capture::Connection::open();
  if (!connection) return {};
  ::Display* x = connection->x();
  int event = 0, error = 0;
  if (!XRRQueryExtension(x, &event, &error)) return {};
  const ::Window root = DefaultRootWindow(x);
  std::unique_ptr<XRRScreenResources, ResourcesFree> resources(XRRGetScreenResourcesCurrent(x, root));
  if (!resources) return {};
  const RROutput primary = XRRGetOutputPrimary(x, root);
  std::vector<Output> found;
  for (RROutput id : std::span(resources->outputs, static_cast<std::size_t>(resources->noutput))) {
    std::unique_ptr<XRROutputInfo, OutputFree> info(XRRGetOutputInfo(x, resources.get(), id));
    if (!info || info->connection != RR_Connected || info->crtc == 0) continue;
    std::unique_ptr<XRRCrtcInfo, CrtcFree> crtc(XRRGetCrtcInfo(x, resources.get(), info->crtc));
    if (!crtc || crtc->width == 0 || crtc->height == 0) continue;
    found.push_back({std::string(info->name, static_cast<std::size_t>(info->nameLen)), crtc->x, crtc->y, crtc->width,
                     crtc->height, id == primary});
  }
  if (!connection->sync()) return {};
  return found;
}

}  // namespace displays
