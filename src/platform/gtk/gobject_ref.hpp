#pragma once

// Owning references to GLib objects, so that every g_object_ref has its
// unref and no early return leaks one. Only for the UI thread: a WebKit or
// GTK object must not be released elsewhere (see main_thread.hpp for
// references that travel to other threads).

#include <glib-object.h>

#include <utility>

namespace platform::gtk {

// Holds one reference to a GObject (or a subclass instance).
template <class T>
class GObjectRef {
 public:
  GObjectRef() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  static GObjectRef adopt(T* object) { return GObjectRef(object); }
  // Adds a reference of its own.
  static GObjectRef share(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectRef(object);
  }

  GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectRef& operator=(GObjectRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  GObjectRef(const GObjectRef& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GObjectRef& operator=(const GObjectRef& other) {
    if (this != &other) *this = share(other.object_);
    return *this;
  }
  ~GObjectRef() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  explicit GObjectRef(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// A string GLib allocated and the caller must g_free.
class GText {
 public:
  explicit GText(char* text) : text_(text) {}
  GText(const GText&) = delete;
  GText& operator=(const GText&) = delete;
  ~GText() { g_free(text_); }
  const char* get() const { return text_; }
  bool empty() const { return text_ == nullptr || *text_ == '\0'; }

 private:
  char* text_;
};

}  // namespace platform::gtk
