#pragma once
// Owning references to GLib and GStreamer objects.
#include <gst/gst.h>

#include <memory>

namespace phonecam_rtc::gst {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Ref = std::unique_ptr<T, ObjectUnref>;

struct StructureFree {
  void operator()(GstStructure* s) const { gst_structure_free(s); }
};
using Structure = std::unique_ptr<GstStructure, StructureFree>;

// Connects a signal whose handler gets a heap copy of `data`, freed with the
// connection.
template <typename Data>
gulong connect(gpointer instance, const char* signal, GCallback handler, Data data) {
  return g_signal_connect_data(instance, signal, handler, new Data(std::move(data)),
                               [](gpointer copy, GClosure*) { delete static_cast<Data*>(copy); }, GConnectFlags(0));
}

}  // namespace phonecam_rtc::gst
