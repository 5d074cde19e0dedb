#pragma once

// The hostile calls a launcher page makes in one round, and what each must
// settle to, shared by the test that checks one round and the test that
// repeats rounds and watches the program's memory.

#include <vector>

#include "support/json.hpp"

namespace e2e {

struct HostileCall {
  const char* name;
  // The body of an async function returning a small summary of the outcome
  // (a huge answer is summarised in the page, never reported whole). It may
  // use `huge`, a size in bytes, and `many`, a count of elements.
  const char* body_js;
  // What settle_js (hostile_page.hpp) makes of it: {value} or {error}.
  support::Json outcome;
  // False for a call that never reaches the program, left out of the
  // repeated rounds.
  bool reaches_the_program = true;
};

inline const std::vector<HostileCall>& hostile_calls() {
  using support::Json;
  const Json not_found = {{"error", "Command no_such_command not found"}};
  static const std::vector<HostileCall> calls = {
      // Huge but well-formed arguments are a command's to judge (a draft's
      // text has no size limit): the echo comes back whole.
      {"a huge string, echoed", R"js(
        const text = 'x'.repeat(huge);
        const answer = await window.__vantoIpc.invoke('e2e_echo', { text });
        return answer.text === text;
      )js",
       Json{{"value", true}}},
      {"a huge string, no such command", R"js(
        return await window.__vantoIpc.invoke('no_such_command', 'x'.repeat(huge));
      )js",
       not_found},
      {"huge bytes, no such command", R"js(
        return await window.__vantoIpc.invoke('no_such_command', new Uint8Array(huge));
      )js",
       not_found},
      {"many numbers, echoed", R"js(
        const list = Array.from({ length: many }, (unused, i) => i);
        const answer = await window.__vantoIpc.invoke('e2e_echo', list);
        return answer.length === list.length && answer.every((n, i) => n === i);
      )js",
       Json{{"value", true}}},
      {"many objects, no such command", R"js(
        return await window.__vantoIpc.invoke('no_such_command', Array.from({ length: many }, () => ({ a: [] })));
      )js",
       not_found},
      // The engine cannot even write this as JSON: the page's own call fails.
      {"100000 levels of arrays", R"js(
        let deep = [];
        for (let i = 0; i < 100000; i++) deep = [deep];
        return await window.__vantoIpc.invoke('e2e_echo', deep);
      )js",
       Json{{"error", "Maximum call stack size exceeded."}}, false},
      // As deep as the engine writes: refused before anything is built.
      {"5000 levels of arrays", R"js(
        let deep = [];
        for (let i = 0; i < 5000; i++) deep = [deep];
        return await window.__vantoIpc.invoke('e2e_echo', deep);
      )js",
       Json{{"error", "parse error at line 1, column 513: nested deeper than 512 levels"}}},
      {"5000 levels of objects", R"js(
        let deep = {};
        for (let i = 0; i < 5000; i++) deep = { d: deep };
        return await window.__vantoIpc.invoke('plugin:app|version', deep);
      )js",
       Json{{"error", "parse error at line 1, column 2561: nested deeper than 512 levels"}}},
      // JavaScript strings cannot hold invalid UTF-8; unpaired surrogates
      // are what reaches the JSON reader, written as escapes.
      {"an unpaired high surrogate in a string", R"js(
        return await window.__vantoIpc.invoke('e2e_echo', { text: 'a\uD800b' });
      )js",
       Json{{"error",
             "parse error at line 1, column 17: syntax error while parsing value - invalid string: "
             "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"a\\ud800b'"}}},
      {"an unpaired low surrogate in a key", R"js(
        return await window.__vantoIpc.invoke('e2e_echo', { ['\uDC00']: 1 });
      )js",
       Json{{"error",
             "parse error at line 1, column 8: syntax error while parsing object key - invalid string: "
             "surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: '\"\\udc00'; "
             "expected string literal"}}},
      {"bytes that are not UTF-8, echoed", R"js(
        return await window.__vantoIpc.invoke('e2e_echo', new Uint8Array([0xff, 0xc0, 0x80, 0xed, 0xa0, 0x80]));
      )js",
       Json{{"value", {{"bytes", 6}, {"hex", "ffc080eda080"}}}}},
      {"a frame posting to the handler without the key", R"js(
        const frame = document.createElement('iframe');
        const outcome = new Promise((resolve) => { window.onmessage = (event) => resolve(event.data); });
        frame.srcdoc = `<script>
          window.webkit.messageHandlers.vanto.postMessage({ name: 'e2e_echo', args: '1' })
            .then((value) => parent.postMessage({ value }, '*'), (error) => parent.postMessage({ error: error.message }, '*'));
        </` + `script>`;
        document.body.appendChild(frame);
        const answer = await outcome;
        window.onmessage = null;
        frame.remove();
        if ('error' in answer) throw answer.error;
        return answer.value;
      )js",
       Json{{"error", "invoke refused: the message did not come from the main frame"}}},
      {"window.open of a local page", R"js(
        return window.open('app://localhost/index.html', '_blank') === null;
      )js",
       Json{{"value", true}}},
      // Bodies to the page's own scheme, which serves its files whatever the method.
      {"a Blob body", R"js(
        return (await fetch('/index.html', { method: 'POST', body: new Blob(['blob']) })).status;
      )js",
       Json{{"value", 200}}},
      {"a FormData body with a file", R"js(
        const form = new FormData();
        form.append('f', new File(['file'], 'f.txt'));
        return (await fetch('/index.html', { method: 'POST', body: form })).status;
      )js",
       Json{{"value", 200}}},
      {"a huge Blob body", R"js(
        return (await fetch('/index.html', { method: 'PUT', body: new Blob([new Uint8Array(huge)]) })).status;
      )js",
       Json{{"value", 200}}},
      {"a ReadableStream body", R"js(
        const body = new ReadableStream({ start(c) { c.enqueue(new Uint8Array([1, 2])); c.close(); } });
        return (await fetch('/index.html', { method: 'POST', body, duplex: 'half' })).status;
      )js",
       Json{{"error", "ReadableStream uploading is not supported"}}, false},
      {"and then an ordinary call", R"js(
        return await window.__vantoIpc.invoke('e2e_echo', 'ordinary');
      )js",
       Json{{"value", "ordinary"}}},
  };
  return calls;
}

}  // namespace e2e
