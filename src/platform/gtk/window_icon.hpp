#pragma once

// Window icons from PNG bytes.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "platform/gtk/gobject_ref.hpp"

namespace platform::gtk {

// Keeps the last icon decoded: every window usually shows the same one.
class IconCache {
 public:
  // Null for no bytes or bytes that are not an image (the toolkit's default
  // icon stays). Valid until the next call.
  GdkPixbuf* pixbuf(const std::string& png);

 private:
  std::string bytes_;
  GObjectRef<GdkPixbuf> pixbuf_;
};

// Null when the bytes are not an image GdkPixbuf can read.
GObjectRef<GdkPixbuf> decode_png(const std::string& png);

}  // namespace platform::gtk
