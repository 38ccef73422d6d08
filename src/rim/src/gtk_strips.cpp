// Strip windows on GTK 3. Each is a popup (override-redirect) window, which
// the window manager neither decorates, moves, lists nor focuses, and which
// stays on every workspace; an empty input shape lets every click through to
// the window beneath. X11 offers no way for a window to keep out of another
// program's screen capture, so the capture switch changes nothing here.
#include <gtk/gtk.h>

#include <cmath>
#include <map>

#include "rim/strip_backend.hpp"

namespace rim_mac {
namespace {

struct Colour {
  double red = 0, green = 0, blue = 0;
};

gboolean paint_solid(GtkWidget* widget, cairo_t* cr, gpointer data) {
  const auto* colour = static_cast<const Colour*>(data);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, colour->red, colour->green, colour->blue, 1.0);
  cairo_paint(cr);
  (void)widget;
  return TRUE;
}

int whole(double v) { return static_cast<int>(std::lround(v)); }

class GtkStrips final : public StripBackend {
 public:
  std::optional<WindowId> create(const Frame& frame) override {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_POPUP);
    if (!widget) return std::nullopt;
    const WindowId id = next_++;
    Strip& strip = windows_[id];
    strip.widget = widget;
    gtk_widget_set_app_paintable(widget, TRUE);
    gtk_window_set_accept_focus(GTK_WINDOW(widget), FALSE);
    g_signal_connect(widget, "draw", G_CALLBACK(paint_solid), &strip.colour);
    cairo_region_t* nothing = cairo_region_create();
    gtk_widget_input_shape_combine_region(widget, nothing);
    cairo_region_destroy(nothing);
    set_frame(id, frame);
    return id;
  }

  void set_frame(WindowId id, const Frame& frame) override {
    GtkWidget* widget = windows_.at(id).widget;
    gtk_window_move(GTK_WINDOW(widget), whole(frame.x), whole(frame.y));
    gtk_window_resize(GTK_WINDOW(widget), std::max(1, whole(frame.w)), std::max(1, whole(frame.h)));
  }

  void set_colour(WindowId id, std::uint8_t red, std::uint8_t green, std::uint8_t blue) override {
    Strip& strip = windows_.at(id);
    strip.colour = {red / 255.0, green / 255.0, blue / 255.0};
    gtk_widget_queue_draw(strip.widget);
  }

  void set_capture(WindowId, bool) override {}

  void raise(WindowId id) override {
    GtkWidget* widget = windows_.at(id).widget;
    gtk_widget_show(widget);
    if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_raise(window);
  }

  void close(WindowId id) override {
    const auto found = windows_.find(id);
    if (found == windows_.end()) return;
    gtk_widget_destroy(found->second.widget);
    windows_.erase(found);
  }

 private:
  struct Strip {
    GtkWidget* widget = nullptr;
    Colour colour;  // the draw handler reads it: map nodes keep their address
  };
  std::map<WindowId, Strip> windows_;
  WindowId next_ = 1;
};

}  // namespace

std::unique_ptr<StripBackend> gtk_backend() { return std::make_unique<GtkStrips>(); }

}  // namespace rim_mac
