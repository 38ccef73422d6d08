// Strip windows and panels on GTK 3. Each strip is a popup window filled
// with one colour, which stays on every workspace; an empty input shape lets
// every click through to the window beneath. X11 offers no way for a window
// to keep out of another program's screen capture, so the capture switch
// changes nothing here.
#include <gtk/gtk.h>

#include <map>
#include <memory>

#include "gtk_panel.hpp"
#include "gtk_window.hpp"
#include "rim/strip_backend.hpp"

namespace rim::mac {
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

class GtkStrips final : public StripBackend {
 public:
  std::optional<WindowId> create(const Frame& frame) override {
    GtkWidget* widget = new_popup();
    if (!widget) return std::nullopt;
    const WindowId id = next_++;
    Strip& strip = windows_[id];
    strip.widget = widget;
    g_signal_connect(widget, "draw", G_CALLBACK(paint_solid), &strip.colour);
    cairo_region_t* nothing = cairo_region_create();
    gtk_widget_input_shape_combine_region(widget, nothing);
    cairo_region_destroy(nothing);
    place(widget, frame);
    return id;
  }

  void set_frame(WindowId id, const Frame& frame) override {
    if (const auto panel = panels_.find(id); panel != panels_.end())
      panel->second->set_frame(frame);
    else
      place(windows_.at(id).widget, frame);
  }

  void set_colour(WindowId id, std::uint8_t red, std::uint8_t green, std::uint8_t blue) override {
    Strip& strip = windows_.at(id);
    strip.colour = {red / 255.0, green / 255.0, blue / 255.0};
    gtk_widget_queue_draw(strip.widget);
  }

  void set_capture(WindowId, bool) override {}

  void raise(WindowId id) override {
    if (const auto panel = panels_.find(id); panel != panels_.end())
      panel->second->raise();
    else
      show_on_top(windows_.at(id).widget);
  }

  void close(WindowId id) override {
    if (panels_.erase(id)) return;
    const auto found = windows_.find(id);
    if (found == windows_.end()) return;
    gtk_widget_destroy(found->second.widget);
    windows_.erase(found);
  }

  std::optional<WindowId> create_panel(const Frame& frame, PanelInput input) override {
    auto panel = std::make_unique<GtkPanel>(next_, frame, std::move(input));
    if (!panel->made()) return std::nullopt;
    panels_.emplace(next_, std::move(panel));
    return next_++;
  }

  bool set_picture(WindowId id, std::uint32_t width, std::uint32_t height,
                   std::span<const std::uint32_t> words) override {
    return panels_.at(id)->set_picture(width, height, words);
  }

  void set_opacity(WindowId id, double opacity) override { panels_.at(id)->set_opacity(opacity); }

 private:
  struct Strip {
    GtkWidget* widget = nullptr;
    Colour colour;  // the draw handler reads it: map nodes keep their address
  };
  std::map<WindowId, Strip> windows_;
  std::map<WindowId, std::unique_ptr<GtkPanel>> panels_;
  WindowId next_ = 1;
};

}  // namespace

std::unique_ptr<StripBackend> gtk_backend() { return std::make_unique<GtkStrips>(); }

}  // namespace rim::mac
