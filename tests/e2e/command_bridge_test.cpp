// Pages invoking commands through window.__vantoIpc on the GTK platform.

#include <gmock/gmock.h>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;
using namespace std::string_literals;

class CommandBridgeTest : public RunningAppTest {
 protected:
  // What the launcher page's invoke(name, <args_js>) settles to.
  Json invoke(const std::string& name, const std::string& args_js) {
    // The name is written as a JSON string literal, so quotes in it stay inside the string, while
    // args_js is pasted into the script as written.
    auto report = app_->run_in_page(
        "launcher", "return await window.__vantoIpc.invoke(" + support::dump_json(name) + ", " + args_js + ");");
    EXPECT_TRUE(report) << report.error();
    // Gives null, with the test failed, when the script gives no answer.
    return report ? *report : Json();
  }
};

TEST_F(CommandBridgeTest, ArgumentsAndAnswersKeepTheirJsonValue) {
  struct Case {
    const char* args_js;
    Json expected;
  };
  // Each case echoes its input unchanged, except undefined, which comes back as an empty object.
  const Case cases[] = {
      {"{ a: [1, 'x'], b: null, c: { d: true } }", Json{{"a", {1, "x"}}, {"b", nullptr}, {"c", {{"d", true}}}}},
      {"'text with \\u2713 and \"quotes\"'", Json("text with \u2713 and \"quotes\"")},
      {"42.5", Json(42.5)},
      {"[true, false, []]", Json::array({true, false, Json::array()})},
      {"undefined", Json::object()},
  };
  for (const auto& test : cases) {
    // unordered makes the comparison ignore the order of object members.
    EXPECT_EQ(unordered(invoke("e2e_echo", test.args_js)["value"]), unordered(test.expected)) << test.args_js;
  }
}

TEST_F(CommandBridgeTest, RawBytesArriveAsBytes) {
  struct Case {
    const char* args_js;
    const char* hex;
  };
  // A subarray sends only its own view, 08 07, and the buffer's bytes go in memory order, 02 then
  // 01 on a little-endian machine; an empty array gives an empty hex string.
  const Case cases[] = {
      {"new Uint8Array([0, 1, 255])", "0001ff"},
      {"new Uint8Array([9, 8, 7, 6]).subarray(1, 3)", "0807"},
      {"new Uint16Array([0x0102]).buffer", "0201"},
      {"new Blob(['hi'])", "6869"},
      {"new Uint8Array(0)", ""},
  };
  for (const auto& test : cases) {
    const std::string hex = test.hex;
    // The echo of bytes is their count and hex, where the count is half the hex length: "0807"
    // gives 2.
    EXPECT_EQ(unordered(invoke("e2e_echo", test.args_js)["value"]),
              unordered(Json{{"bytes", hex.size() / 2}, {"hex", hex}}))
        << test.args_js;
  }
}

TEST_F(CommandBridgeTest, ErrorsRejectWithTheirOwnValue) {
  // The rejection carries the value the command failed with, string or object, and an unknown name
  // gives a "not found" message.
  EXPECT_EQ(invoke("e2e_fail", "'bad thing'")["error"], Json("bad thing"));
  EXPECT_EQ(invoke("e2e_fail", "{ code: 7 }")["error"], (Json{{"code", 7}}));
  EXPECT_EQ(invoke("nope", "{}")["error"], Json("Command nope not found"));
}

TEST_F(CommandBridgeTest, ANameIsMatchedWholeNeverCutShort) {
  // A NUL or an unpaired surrogate once cut the name there, so the page ran
  // the command named by the part before it.
  struct Case {
    const char* name_js;
    Json expected_error;
  };
  // The "s" literals keep the NUL inside std::string, and a lone surrogate comes back as U+FFFD,
  // both in the middle of the name and at its ends.
  const Case cases[] = {
      {"'e2e_echo\\u0000'", Json("Command e2e_echo\0 not found"s)},
      {"'no_such\\u0000e2e_echo'", Json("Command no_such\0e2e_echo not found"s)},
      {"'e2e_echo\\uD800'", Json("Command e2e_echo\uFFFD not found")},
      {"'\\uDC00e2e_echo'", Json("Command \uFFFDe2e_echo not found")},
  };
  for (const auto& test : cases) {
    auto report =
        app_->run_in_page("launcher", std::string("return await window.__vantoIpc.invoke(") + test.name_js + ", {});");
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ((*report)["error"], test.expected_error) << test.name_js;
  }
}

TEST_F(CommandBridgeTest, ArgumentsNestedTooDeeplyAreRefusedWhateverTheName) {
  // A name nobody knows is refused after its arguments are read, so it takes
  // the same road as a known one.
  for (const char* name : {"e2e_echo", "no_such_command"}) {
    // Builds an array nested 1000 levels deep, well past the 512-level limit the message names.
    auto report = app_->run_in_page("launcher", std::string("let deep = [];\n"
                                                            "for (let i = 0; i < 1000; i++) deep = [deep];\n"
                                                            "return await window.__vantoIpc.invoke('") +
                                                    name + "', deep);");
    ASSERT_TRUE(report) << report.error();
    ASSERT_TRUE(report->contains("error")) << *report;
    EXPECT_THAT((*report)["error"].get<std::string>(), ::testing::HasSubstr("nested deeper than 512 levels"));
  }
  // A shallow nested array still passes, so the refusal is about depth, not about nesting as such.
  EXPECT_EQ(invoke("e2e_echo", "[[1]]")["value"], Json::array({Json::array({1})}));
}

TEST_F(CommandBridgeTest, AnswersGivenOnAnotherThreadReachThePage) {
  // e2e_later answers with its arguments wrapped under "later".
  EXPECT_EQ(invoke("e2e_later", "{ n: 1 }")["value"], (Json{{"later", {{"n", 1}}}}));
}

TEST_F(CommandBridgeTest, ManyCallsInFlightEachGetTheirOwnAnswer) {
  // Forty calls alternate between the two commands, and each answer is checked against its own
  // index, so answers handed to the wrong call make the result false.
  auto report = app_->run_in_page("launcher", R"js(
    const calls = [];
    for (let i = 0; i < 40; i++) {
      calls.push(window.__vantoIpc.invoke(i % 2 ? 'e2e_later' : 'e2e_echo', { i }));
    }
    const answers = await Promise.all(calls);
    return answers.every((answer, i) => (i % 2 ? answer.later.i : answer.i) === i);
  )js");
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ((*report)["value"], Json(true));
}

TEST_F(CommandBridgeTest, GlobalScriptObjectGivesNameAndVersion) {
  auto report = app_->run_in_page(
      "launcher", "return [await window.__VANTO__.app.getName(), await window.__VANTO__.app.getVersion()];");
  ASSERT_TRUE(report) << report.error();
  // The name and version come from the global object, not from invoke.
  EXPECT_EQ((*report)["value"], Json::array({"vanto.app", "0.1.38"}));
}

TEST_F(CommandBridgeTest, MessagesFromAnIframeAreRefused) {
  // The iframe reaches the message handler but has no key.
  auto report = app_->run_in_page("launcher", R"js(
    const frame = document.createElement('iframe');
    frame.srcdoc = `<script>
      window.webkit.messageHandlers.vanto
        .postMessage({ name: 'e2e_report', args: JSON.stringify({ test: 'from-iframe' }) })
        .then((answer) => parent.postMessage({ answer }, '*'),
              (error) => parent.postMessage({ error: String(error.message || error) }, '*'));
    </script>`;
    const outcome = new Promise((resolve) => window.addEventListener('message', (event) => resolve(event.data)));
    document.body.appendChild(frame);
    return await outcome;
  )js");
  ASSERT_TRUE(report) << report.error();
  // The refusal reaches the iframe as its rejection, and the iframe posts it back to the launcher
  // page.
  EXPECT_EQ((*report)["value"], (Json{{"error", "invoke refused: the message did not come from the main frame"}}));
  // No line of the program's output may carry the iframe's report, so the command did not run.
  for (const auto& line : app_->json_lines()) {
    EXPECT_FALSE(line.contains("report") && line["report"].value("test", "") == "from-iframe") << line;
  }
}

TEST_F(CommandBridgeTest, TransportCannotBeReplacedByThePage) {
  // Both the object and its invoke method are replaced inside try blocks, since either assignment
  // may throw; true only if the same object stays and a real echo comes back.
  auto report = app_->run_in_page("launcher", R"js(
    const before = window.__vantoIpc;
    try { window.__vantoIpc = { invoke: () => 'fake' }; } catch (error) {}
    try { window.__vantoIpc.invoke = () => 'fake'; } catch (error) {}
    return window.__vantoIpc === before && await window.__vantoIpc.invoke('e2e_echo', 'real') === 'real';
  )js");
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ((*report)["value"], Json(true));
}

}  // namespace
}  // namespace e2e
