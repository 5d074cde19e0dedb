// Hostile request bodies sent with fetch from each project page to its own
// scheme on the GTK platform (Blob, FormData with a file, a 64 MiB Blob, a
// ReadableStream): each gets its status and the bytes arrive; the program
// goes on. The launcher page's bodies to the app scheme are among the
// hostile calls (hostile_sequence.hpp).

#include <gmock/gmock.h>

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
  // string a piece of them.
  Json received;
};

// `fetch_js` is an async function body that sends `body` and returns
// {status, received}, received being the bytes the far side reports.
std::string bodies_script(const std::vector<BodyCase>& cases, const std::string& send_js) {
  std::string script = std::string(settle_js) + "const send = async (body) => {" + send_js + "};\nconst outcomes = [];\n";
  for (const auto& test : cases) {
    script += "outcomes.push(await settle(() => send(" + std::string(test.body_js) + ")));\n";
  }
  return script + "return outcomes;";
}

const std::vector<BodyCase>& body_cases() {
  static const std::vector<BodyCase> cases = {
      {"a Blob", "new Blob(['blob body'], { type: 'text/plain' })", Json("blob body")},
      {"FormData with a file",
       "(() => { const form = new FormData(); form.append('f', new File(['file content'], 'f.txt')); return form; })()",
       Json("filename=\"f.txt\"")},
      {"a 64 MiB Blob", "new Blob([new Uint8Array(64 << 20).fill(0x61)])", Json(64 << 20)},
      {"a ReadableStream",
       "new ReadableStream({ start(c) { c.enqueue(new TextEncoder().encode('streamed')); c.close(); } })",
       Json("?")},
  };
  return cases;
}

// What `received` says of the bytes as the page summarised them.
void expect_received(const Json& outcomes, const std::function<void(const BodyCase&, const Json&)>& check) {
  const auto& cases = body_cases();
  ASSERT_TRUE(outcomes.is_array() && outcomes.size() == cases.size()) << outcomes;
  for (std::size_t i = 0; i < cases.size(); ++i) check(cases[i], outcomes[i]);
}

// Summarises the bytes received (text) as the case expects: their length or
// whether the piece is among them.
constexpr const char* summary_js = R"js(
  const summary = (text, status) => ({ status, length: text.length, text: text.length < 4096 ? text : '' });
)js";

void expect_case(const BodyCase& test, const Json& outcome) {
  SCOPED_TRACE(test.name);
  ASSERT_TRUE(outcome.contains("value")) << outcome;
  const Json& value = outcome["value"];
  EXPECT_EQ(value["status"], Json(200)) << value;
  if (test.received.is_number()) {
    EXPECT_EQ(value["length"], test.received);
  } else {
    EXPECT_THAT(value["text"].get<std::string>(), ::testing::HasSubstr(test.received.get<std::string>()));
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
  const Json outcomes = in_page("editor-1", std::string(summary_js) + bodies_script(body_cases(), R"js(
    const answer = await fetch('/echo', { method: 'POST', body, duplex: 'half' });
    const echo = await answer.json();
    const hex = echo.body_hex;
    let text = '';
    for (let i = 0; i < hex.length && i < 8192; i += 2) text += String.fromCharCode(parseInt(hex.substr(i, 2), 16));
    return { status: answer.status, length: hex.length / 2, text: hex.length < 8192 ? text : '' };
  )js"));
  expect_received(outcomes, expect_case);
  EXPECT_EQ(in_page("launcher", "return await window.__vantoIpc.invoke('e2e_echo', 'still here');"),
            Json("still here"));
}

class HostileCloudBodiesTest : public CloudPageTest {};

TEST_F(HostileCloudBodiesTest, EachBodyReachesTheServiceAndIsAnswered) {
  // The service echoes what it received, base64.
  const Json outcomes = in_page(std::string(summary_js) + bodies_script(body_cases(), R"js(
    const answer = await fetch('/desktop/client/fonts', { method: 'POST', body, duplex: 'half' });
    const echo = await answer.json();
    return summary(atob(echo.body_base64), answer.status);
  )js"));
  ASSERT_TRUE(outcomes.contains("value")) << outcomes;
  expect_received(outcomes["value"], expect_case);
  auto alive = app_->run_in_page("launcher", "return await window.__vantoIpc.invoke('e2e_echo', 'still here');");
  ASSERT_TRUE(alive) << alive.error();
  EXPECT_EQ((*alive)["value"], Json("still here"));
}

}  // namespace
}  // namespace e2e
