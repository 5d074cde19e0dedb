// Hostile request bodies sent with fetch from each project page to its own
// scheme on the GTK platform (Blob, FormData with a file, a 64 MiB Blob, a
// ReadableStream): each gets its status and the bytes arrive; the program
// goes on. The launcher page's bodies to the app scheme are among the
// hostile calls (hostile_sequence.hpp).

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "cloud_page_test.hpp"
#include "hostile_page.hpp"
#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

using support::Json;

struct BodyCase {
  const char* name;
  const char* body_js;  // an expression
  // Answered 200 with these bytes received; a number is their length, a
  // string a piece of them; an object is the outcome itself.
  Json received;
  // How the received Content-Type begins.
  const char* type = "";
};

// The script that sends the case's body with `send_js` (an async function
// body of `body` returning {status, length, type, text}) and settles it.
// `head(lines)` gives {length, type}: the Content-Length and Content-Type
// the far side received. `echo_of(answer)` reads the far side's echo; an
// answer that is no echo fails the case with its status, headers and
// length, and the start of its body.
std::string body_script(const BodyCase& test, const std::string& send_js) {
  return std::string(settle_js) + R"js(
    const echo_of = async (answer) => {
      const text = await answer.text();
      try {
        return JSON.parse(text);
      } catch (error) {
        throw new Error('no echo: status ' + answer.status + ', headers ' + JSON.stringify([...answer.headers]) +
                        ', ' + text.length + ' characters: ' + JSON.stringify(text.slice(0, 200)));
      }
    };
    const head = (lines) => {
      const value = (name) => {
        const line = lines.find((line) => line.toLowerCase().startsWith(name + ':'));
        return line === undefined ? '' : line.slice(name.length + 1).trim();
      };
      return { length: Number(value('content-length')), type: value('content-type') };
    };
  )js" + "const send = async (body) => {" +
         send_js + "};\n" + "return await settle(() => send(" + test.body_js + "));";
}

const std::vector<BodyCase>& body_cases() {
  static const std::vector<BodyCase> cases = {
      {"a Blob", "new Blob(['blob body'], { type: 'text/plain' })", Json("blob body")},
      // The stand-ins' HTTP library takes a multipart body apart and keeps
      // no body text: what arrived is told by its head, 298 bytes, the
      // length of the body the e2e scheme receives whole for the same form
      // (scheme_test.cpp).
      {"FormData with a file",
       "(() => { const form = new FormData(); form.append('f', new File(['file content'], 'a.txt', "
       "{ type: 'text/plain' })); form.append('x', 'y'); return form; })()",
       Json(298), "multipart/form-data; boundary=----VantoFormBoundary"},
      {"an 8 MiB Blob", "new Blob([new Uint8Array(8 << 20).fill(0x61)])", Json(8 << 20)},
      {"a ReadableStream",
       "new ReadableStream({ start(c) { c.enqueue(new TextEncoder().encode('streamed')); c.close(); } })",
       Json{{"error", "ReadableStream uploading is not supported"}}},
  };
  return cases;
}

// How long a case may take. The 8 MiB body goes up whole, and its echo comes
// back three times its size (the bytes as text and as hex), which the web
// engine takes in 8 KiB reads on the loop: some 10 s with the machine loaded
// four times over its cores, over 30 s with five more such tests beside it.
constexpr auto body_limit = std::chrono::minutes(2);

// The case's outcome, {value: {status, length, text}} or {error}.
void expect_case(const BodyCase& test, const Json& outcome) {
  SCOPED_TRACE(test.name);
  if (test.received.is_object()) {
    EXPECT_EQ(outcome, test.received);
    return;
  }
  ASSERT_TRUE(outcome.contains("value")) << outcome;
  const Json& value = outcome["value"];
  EXPECT_EQ(value["status"], Json(200)) << value;
  ASSERT_TRUE(value["type"].is_string()) << value;
  EXPECT_TRUE(value["type"].get<std::string>().starts_with(test.type)) << value;
  if (test.received.is_number()) {
    EXPECT_EQ(value["length"], test.received);
  } else {
    EXPECT_THAT(value["text"].get<std::string>(), ::testing::HasSubstr(test.received.get<std::string>())) << value;
  }
}

class HostileEditorBodiesTest : public StandInRuntimeTest {};

TEST_F(HostileEditorBodiesTest, EachBodyReachesTheRuntimeAndIsAnswered) {
  const std::filesystem::path project = temp_ / "projects" / "Sans.ufo";
  std::filesystem::create_directories(project);
  const std::size_t from = app_->line_count();
  const Json opened = in_page("launcher", "return await window.__vantoIpc.invoke('open_project', { project: " +
                                              Json(std::filesystem::canonical(project).string()).dump() + " });");
  ASSERT_EQ(opened, Json(nullptr));
  ASSERT_TRUE(app_->wait_for_loaded("editor-1", from, "vanto-editor://localhost"));
  // The runtime's echo gives the body back as hex, so any bytes survive.
  for (const auto& test : body_cases()) {
    expect_case(test, in_page("editor-1", body_script(test, R"js(
    const answer = await fetch('/echo', { method: 'POST', body, duplex: 'half' });
    const echo = await echo_of(answer);
    const hex = echo.body_hex;
    let text = '';
    for (let i = 0; i < hex.length && i < 8192; i += 2) text += String.fromCharCode(parseInt(hex.substr(i, 2), 16));
    return Object.assign(head(echo.header_lines),
                         { status: answer.status, text: hex.length < 8192 ? text : '' });
  )js"),
                              body_limit));
  }
  EXPECT_EQ(in_page("launcher", "return await window.__vantoIpc.invoke('e2e_echo', 'still here');"),
            Json("still here"));
  // The runtime answered every case while it ran: a run that had ended would
  // leave its page a 502 with no body.
  EXPECT_THAT(control_.records({.event = "exit"}), ::testing::IsEmpty());
}

class HostileCloudBodiesTest : public CloudPageTest {};

TEST_F(HostileCloudBodiesTest, EachBodyReachesTheServiceAndIsAnswered) {
  // The service echoes what it received, base64.
  for (const auto& test : body_cases()) {
    const Json outcome = in_page(body_script(test, R"js(
      const answer = await fetch('/desktop/client/fonts', { method: 'POST', body, duplex: 'half' });
      const echo = await echo_of(answer);
      const text = atob(echo.body_base64);
      return Object.assign(head(echo.header_lines), { status: answer.status, text: text.length < 4096 ? text : '' });
    )js"),
                                 body_limit);
    expect_case(test, outcome.value("value", Json()));
  }
  auto alive = app_->run_in_page("launcher", "return await window.__vantoIpc.invoke('e2e_echo', 'still here');");
  ASSERT_TRUE(alive) << alive.error();
  EXPECT_EQ((*alive)["value"], Json("still here"));
}

}  // namespace
}  // namespace e2e
