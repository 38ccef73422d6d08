// A panel takes no focus and acts on the first click. It uses the screen's
// RGBA visual where there is one, so that its rounded corners and its
// dimming show through a compositing manager; without one, X11 draws neither.
// X11 has no way to keep a window out of another program's screen capture.
#include "gtk_panel.hpp"

#include <cstring>
#include <utility>

#include "gtk_window.hpp"

namespace rim::mac {

GtkPanel::GtkPanel(WindowId id, const Frame& frame, PanelInput input)
    : id_(id), frame_(frame), input_(std::move(input)), window_(new_popup()) {
  if (!window_) return;
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_)))
    gtk_widget_set_visual(window_, rgba);
  view_ = gtk_drawing_area_new();
  gtk_widget_set_name(view_, "ZNQRimHudView");
  gtk_widget_add_events(view_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                   GDK_LEAVE_NOTIFY_MASK);
  g_signal_connect(view_, "draw", G_CALLBACK(on_draw), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button), this);
  g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(view_, "leave-notify-event", G_CALLBACK(on_leave), this);
  gtk_container_add(GTK_CONTAINER(window_), view_);
  set_frame(frame);
}

GtkPanel::~GtkPanel() {
  if (window_) gtk_widget_destroy(window_);
  if (picture_) cairo_surface_destroy(picture_);
}

void GtkPanel::set_frame(const Frame& frame) {
  frame_ = frame;
  place(window_, frame);
}

bool GtkPanel::set_picture(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> words) {
  if (words.size() != std::size_t{width} * height) return false;
  // The painter's words are Cairo's ARGB32 pixels: premultiplied, alpha in
  // the high byte, in the machine's byte order.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  for (std::uint32_t row = 0; row < height; ++row)
    std::memcpy(data + std::size_t(row) * stride, words.data() + std::size_t(row) * width, std::size_t(width) * 4);
  cairo_surface_mark_dirty(surface);
  // One picture pixel per device pixel: the picture is painted at the display's scale.
  const double scale = frame_.w > 0 ? width / frame_.w : 1.0;
  cairo_surface_set_device_scale(surface, scale, scale);
  if (picture_) cairo_surface_destroy(picture_);
  picture_ = surface;
  gtk_widget_queue_draw(view_);
  return true;
}

void GtkPanel::set_opacity(double opacity) { gtk_widget_set_opacity(window_, opacity); }

void GtkPanel::raise() { show_on_top(window_); }

gboolean GtkPanel::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
  const auto* panel = static_cast<const GtkPanel*>(self);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (panel->picture_)
    cairo_set_source_surface(cr, panel->picture_, 0, 0);
  else
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  return TRUE;
}

gboolean GtkPanel::on_button(GtkWidget*, GdkEventButton* event, gpointer self) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  // A double click also arrives as two single presses; its extra event is dropped.
  if (event->type == GDK_BUTTON_PRESS)
    static_cast<const GtkPanel*>(self)->report(Gesture::Down, event->x, event->y);
  else if (event->type == GDK_BUTTON_RELEASE)
    static_cast<const GtkPanel*>(self)->report(Gesture::Up, event->x, event->y);
  return TRUE;
}

gboolean GtkPanel::on_motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  static_cast<const GtkPanel*>(self)->report(Gesture::Moved, event->x, event->y);
  return TRUE;
}

gboolean GtkPanel::on_leave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
  // The pointer left, also when it was already outside as a drag's grab ended;
  // a grab taken elsewhere does not move it.
  if (event->mode == GDK_CROSSING_NORMAL || event->mode == GDK_CROSSING_UNGRAB)
    static_cast<const GtkPanel*>(self)->report(Gesture::Exited, event->x, event->y);
  return TRUE;
}

void GtkPanel::report(Gesture gesture, double x, double y) const {
  if (input_) input_(id_, gesture, x, y);
}

}  // namespace rim::mac
