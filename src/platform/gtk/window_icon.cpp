/*
 * Decodes PNG bytes into a GdkPixbuf through a pixbuf loader. A one-entry cache keyed by the exact
 * bytes lets repeated requests for the same icon skip decoding.
 */
#include "platform/gtk/window_icon.hpp"

namespace platform::gtk {

GObjectRef<GdkPixbuf> decode_png(const std::string& png) {
  auto loader = GObjectRef<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) != FALSE;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr) != FALSE;
  // The loader is closed even after a failed write, and both steps must succeed.
  if (!written || !closed) return {};
  return GObjectRef<GdkPixbuf>::share(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

GdkPixbuf* IconCache::pixbuf(const std::string& png) {
  if (png.empty()) return nullptr;
  if (png != bytes_) {
    bytes_ = png;
    pixbuf_ = decode_png(png);
  }
  return pixbuf_.get();
}

}  // namespace platform::gtk
