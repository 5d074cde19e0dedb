#pragma once

// The scripts the platform itself puts into every web view, before the
// framework's own.
//
// 1. The command transport, main frame only:
//      window.__vantoIpc.invoke(name, args) -> Promise
//    `args` is a JSON-serialisable value (undefined counts as {}), or raw
//    bytes: an ArrayBuffer, a typed array or DataView, or a Blob; bytes reach
//    the framework as framework::RawBytes. The promise resolves with the
//    command's answer, or rejects with its error value as it is (usually a
//    string). `__vantoIpc` is a frozen, read-only property; the framework's
//    global scripts build the page's own script object on it.
//    Each web view's transport holds a random key that only this script
//    knows: message handlers are reachable from iframes too, and messages
//    without the key are refused (see ipc_message.hpp).
//
// 2. Byte bodies for the custom schemes, every frame: WebKitGTK cannot hand
//    the UI process a request body made of Blob or File parts (reading one
//    crashes it; see request_body.hpp). This script turns Blob and FormData
//    bodies of fetch() and of asynchronous XMLHttpRequest.send() to a custom
//    scheme into bytes first (FormData as multipart/form-data with a boundary
//    of its own), so pages that upload files work. Requests it cannot reach
//    (workers, form submissions, sendBeacon) are answered by the platform
//    with a 400.

#include <string>
#include <vector>

namespace platform::gtk {

std::string ipc_transport_script(const std::string& key);

std::string byte_bodies_script(const std::vector<std::string>& custom_schemes);

}  // namespace platform::gtk
