#pragma once
// What the rim light's strip windows and panels share on GTK: popup
// (override-redirect) windows, which the window manager neither decorates,
// moves, lists nor focuses, placed at whole pixels.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "rim/strip_backend.hpp"

namespace rim::mac {

inline GtkWidget* new_popup() {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_POPUP);
  if (!widget) return nullptr;
  gtk_widget_set_app_paintable(widget, TRUE);
  gtk_window_set_accept_focus(GTK_WINDOW(widget), FALSE);
  return widget;
}

inline void place(GtkWidget* widget, const Frame& frame) {
  const auto whole = [](double v) { return static_cast<int>(std::lround(v)); };
  gtk_window_move(GTK_WINDOW(widget), whole(frame.x), whole(frame.y));
  gtk_window_resize(GTK_WINDOW(widget), std::max(1, whole(frame.w)), std::max(1, whole(frame.h)));
}

inline void show_on_top(GtkWidget* widget) {
  gtk_widget_show_all(widget);
  if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_raise(window);
}

}  // namespace rim::mac
