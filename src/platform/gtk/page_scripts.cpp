/*
 * Builds the platform's two page scripts by filling placeholders in fixed JavaScript sources. The
 * transport source gets the per-view key and the message handler's name, and the byte-bodies
 * source gets the list of custom schemes. Each value goes through support::dump_json, so it lands
 * in the script as a JavaScript literal, and a key or scheme holding quotes or backslashes cannot
 * end that literal early.
 */
#include "platform/gtk/page_scripts.hpp"

#include "platform/gtk/ipc_message.hpp"
#include "support/json.hpp"

namespace platform::gtk {

namespace {

constexpr const char* transport_source = R"js((() => {
  'use strict';
  const key = @KEY@;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers[@HANDLER@];
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  // Taken before any page script runs. An unpaired surrogate becomes U+FFFD,
  // so a name reaches the shell whole and never as a shorter, other name.
  const wellFormed = Function.prototype.call.bind(String.prototype.toWellFormed);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const toBase64 = (bytes) => {
    if (typeof bytes.toBase64 === 'function') return bytes.toBase64();
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  };
  const isBytes = (args) => args instanceof ArrayBuffer || ArrayBuffer.isView(args) ||
      (typeof Blob === 'function' && args instanceof Blob);
  const rawBytes = async (args) => {
    if (args instanceof ArrayBuffer) return new Uint8Array(args);
    if (ArrayBuffer.isView(args)) return new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    return new Uint8Array(await args.arrayBuffer());
  };
  const withArguments = (head, args) => {
    const json = stringify(args === undefined ? {} : args);
    return json === undefined ? head : head + 'a' + json;
  };
  // One string (see ipc_message.hpp): the key, the name as JSON, then the
  // arguments as JSON ("a") or base64 ("b"), or nothing for no arguments.
  // Only bytes wait for anything before the message goes.
  const invoke = async (name, args) => {
    const head = key + '\n' + stringify(wellFormed(String(name))) + '\n';
    const message = isBytes(args) ? head + 'b' + toBase64(await rawBytes(args)) : withArguments(head, args);
    const reply = parse(await post(message));
    if (reply.ok === true) return reply.value;
    throw reply.error;
  };
  Object.defineProperty(window, '__vantoIpc', {
    value: Object.freeze({ invoke }), enumerable: false, configurable: false, writable: false,
  });
})();
)js";

// Only requests whose address, resolved against the document's base URL, has a scheme in the set
// are changed; an address URL cannot parse counts as not custom, and every other request goes to
// the saved methods unchanged. A Blob or FormData body becomes a Uint8Array, and its type becomes
// Content-Type unless the request already names one. A Request with a body and no init body is
// read through a clone and sent as bytes, or sent as it was if that read fails. Synchronous
// XMLHttpRequests are left alone: the bytes would arrive only after send had returned.
constexpr const char* byte_bodies_source = R"js((() => {
  'use strict';
  const schemes = new Set(@SCHEMES@);
  const isCustom = (url) => {
    try {
      return schemes.has(new URL(String(url), document.baseURI).protocol.slice(0, -1));
    } catch (error) {
      return false;
    }
  };
  const hasBlobParts = (body) => (typeof Blob === 'function' && body instanceof Blob) ||
      (typeof FormData === 'function' && body instanceof FormData);
  const encoder = new TextEncoder();
  const crlf = (text) => text.replace(/\r\n|\r|\n/g, '\r\n');
  const quoted = (text) => text.replace(/\n/g, '%0A').replace(/\r/g, '%0D').replace(/"/g, '%22');
  const concat = (parts) => {
    const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let offset = 0;
    for (const part of parts) {
      bytes.set(part, offset);
      offset += part.length;
    }
    return bytes;
  };
  const multipart = async (form) => {
    const random = crypto.getRandomValues(new Uint8Array(12));
    const boundary = '----VantoFormBoundary' + Array.from(random, (b) => b.toString(16).padStart(2, '0')).join('');
    const parts = [];
    for (const [name, value] of form) {
      const head = '--' + boundary + '\r\nContent-Disposition: form-data; name="' + quoted(crlf(name)) + '"';
      if (typeof value === 'string') {
        parts.push(encoder.encode(head + '\r\n\r\n' + crlf(value) + '\r\n'));
      } else {
        parts.push(encoder.encode(head + '; filename="' + quoted(value.name || 'blob') + '"\r\nContent-Type: ' +
            (value.type || 'application/octet-stream') + '\r\n\r\n'));
        parts.push(new Uint8Array(await value.arrayBuffer()), encoder.encode('\r\n'));
      }
    }
    parts.push(encoder.encode('--' + boundary + '--\r\n'));
    return { bytes: concat(parts), type: 'multipart/form-data; boundary=' + boundary };
  };
  const asBytes = async (body) => body instanceof FormData
      ? multipart(body)
      : { bytes: new Uint8Array(await body.arrayBuffer()), type: body.type };

  const originalFetch = window.fetch;
  if (typeof originalFetch === 'function') {
    window.fetch = function fetch(input, init) {
      const isRequest = typeof Request === 'function' && input instanceof Request;
      if (!isCustom(isRequest ? input.url : input)) return originalFetch.apply(this, arguments);
      if (init !== undefined && init !== null && hasBlobParts(init.body)) {
        return asBytes(init.body).then(({ bytes, type }) => {
          const headers = new Headers(init.headers !== undefined ? init.headers : (isRequest ? input.headers : undefined));
          if (type && !headers.has('content-type')) headers.set('content-type', type);
          return originalFetch.call(this, input, Object.assign({}, init, { body: bytes, headers }));
        });
      }
      if (isRequest && input.body !== null && (init === undefined || init === null || init.body === undefined)) {
        const copy = input.clone();
        return copy.arrayBuffer().then(
            (bytes) => originalFetch.call(this, input, Object.assign({}, init || {}, { body: bytes })),
            () => originalFetch.call(this, input, init));
      }
      return originalFetch.apply(this, arguments);
    };
  }

  const XHR = window.XMLHttpRequest;
  if (typeof XHR === 'function') {
    const targets = new WeakMap();
    const { open, send, setRequestHeader } = XHR.prototype;
    XHR.prototype.open = function (method, url, async) {
      targets.set(this, { custom: isCustom(url), async: arguments.length < 3 || Boolean(async), typed: false });
      return open.apply(this, arguments);
    };
    XHR.prototype.setRequestHeader = function (name) {
      const target = targets.get(this);
      if (target && String(name).toLowerCase() === 'content-type') target.typed = true;
      return setRequestHeader.apply(this, arguments);
    };
    XHR.prototype.send = function (body) {
      const target = targets.get(this);
      if (!target || !target.custom || !target.async || !hasBlobParts(body)) return send.apply(this, arguments);
      asBytes(body).then(({ bytes, type }) => {
        try {
          if (type && !target.typed) setRequestHeader.call(this, 'Content-Type', type);
          send.call(this, bytes);
        } catch (error) {
          // Aborted or opened again meanwhile: that request is gone.
        }
      });
    };
  }
})();
)js";

// Replaces every occurrence of marker with value. The next search starts just past the inserted
// value, so a value that itself contains the marker is not replaced again: with marker @KEY@ in
// k=@KEY@; and value "x", the result is k="x"; and the search resumes at offset 2+3=5.
std::string replaced(std::string text, const std::string& marker, const std::string& value) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
  return text;
}

}  // namespace

std::string ipc_transport_script(const std::string& key) {
  return replaced(replaced(transport_source, "@KEY@", support::dump_json(key)), "@HANDLER@",
                  support::dump_json(ipc_handler_name));
}

std::string byte_bodies_script(const std::vector<std::string>& custom_schemes) {
  // The scheme list becomes a JSON array that the script hands to new Set; with an empty list,
  // isCustom is always false and every request passes through untouched.
  return replaced(byte_bodies_source, "@SCHEMES@", support::dump_json(support::Json(custom_schemes)));
}

}  // namespace platform::gtk
