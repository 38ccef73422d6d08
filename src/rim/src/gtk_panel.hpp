#pragma once
// One rim light panel on GTK: a popup window holding one drawing widget,
// "ZNQRimHudView", that shows the painted picture and reports the mouse.
#include <gtk/gtk.h>

#include <cstdint>
#include <span>

#include "rim/strip_backend.hpp"

namespace rim::mac {

class GtkPanel {
 public:
  // Nothing usable when the window cannot be made: see `made`.
  GtkPanel(WindowId id, const Frame& frame, PanelInput input);
  ~GtkPanel();
  GtkPanel(const GtkPanel&) = delete;
  GtkPanel& operator=(const GtkPanel&) = delete;

  bool made() const { return window_ != nullptr; }
  void set_frame(const Frame& frame);
  bool set_picture(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> words);
  void set_opacity(double opacity);
  void raise();

 private:
  static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static gboolean on_button(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
  static gboolean on_leave(GtkWidget* widget, GdkEventCrossing* event, gpointer self);
  void report(Gesture gesture, double x, double y) const;

  WindowId id_;
  Frame frame_;
  PanelInput input_;
  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  cairo_surface_t* picture_ = nullptr;
};

}  // namespace rim::mac
