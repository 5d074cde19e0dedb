// Custom scheme requests and answers on the GTK platform, bodies included.

#include <gmock/gmock.h>

#include <thread>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Two tests compare this against text a page sees, so it must match the body of the 400 answer
// character for character.
constexpr const char* blob_refused_text =
    "the request body holds Blob or File parts, which cannot be read here: send the body as bytes";
// put_and_get expects this text with status 400 for the PUT of a page whose earlier body was
// refused, while that page's GET still gets 200.
constexpr const char* bodies_no_longer_read_text =
    "an earlier request body of this page could not be read: its request bodies are no longer accepted";

// What a page gets for a PUT of three bytes and for a GET: [status, body] each.
constexpr const char* put_and_get = R"js(
  const put = await fetch('e2e-scheme://localhost/echo', { method: 'PUT', body: new Uint8Array([1, 2, 3]) });
  const get = await fetch('e2e-scheme://localhost/status/200');
  return [[put.status, put.status === 200 ? (await put.json()).length : await put.text()],
          [get.status, await get.text()]];
)js";

class SchemeTest : public RunningAppTest {
 protected:
  // The value the page's async body returned; the test fails on a thrown error.
  Json in_page(const std::string& webview, const std::string& body) {
    // On a failed run the error goes into the test log and null is returned, so the caller's
    // comparison fails with a readable mismatch instead of dereferencing an empty report.
    auto report = app_->run_in_page(webview, body);
    EXPECT_TRUE(report) << report.error();
    if (!report) return Json();
    // An "error" key means the page script threw. The value is still read, falling back to null,
    // so the caller's check also shows what came back.
    EXPECT_FALSE(report->contains("error")) << *report;
    return report->value("value", Json());
  }
};

TEST_F(SchemeTest, StatusHeadersAndBodyReachThePage) {
  // Each code goes through the same check, and the streamed code names the one that failed.
  for (int code : {200, 201, 404, 500, 503}) {
    const std::string text = std::to_string(code);
    Json seen = in_page("launcher", "const response = await fetch('e2e-scheme://localhost/status/" + text + "');\n" +
                                        "return [response.status, response.headers.get('X-E2E'), "
                                        "response.headers.get('Content-Type'), await response.text()];");
    // For 404 the page should see [404, "404", "text/plain; charset=utf-8", "status 404"], with
    // the X-E2E header carrying the code as text.
    EXPECT_EQ(seen, Json::array({code, text, "text/plain; charset=utf-8", "status " + text})) << code;
  }
}

TEST_F(SchemeTest, MethodHeadersAndBytesReachTheHandler) {
  Json echo = in_page("launcher", R"js(
    const response = await fetch('e2e-scheme://localhost/echo', {
      method: 'PUT', headers: { 'Content-Type': 'application/x-test' }, body: new Uint8Array([104, 0, 105]) });
    return await response.json();
  )js");
  // The bytes 104, 0, 105 give "h\0i". The length argument keeps the zero byte that a plain C
  // string would cut off, so a length of 3 proves the middle zero arrived.
  EXPECT_EQ(
      unordered(echo),
      unordered(Json{
          {"method", "PUT"}, {"contentType", "application/x-test"}, {"length", 3}, {"body", std::string("h\0i", 3)}}));
}

TEST_F(SchemeTest, BlobBodyArrivesAsTheBlobsBytes) {
  Json echo = in_page("launcher", R"js(
    const response = await fetch('e2e-scheme://localhost/echo',
                                 { method: 'POST', body: new Blob(['blob ', 'body'], { type: 'text/x-test' }) });
    return await response.json();
  )js");
  // "blob " plus "body" gives the 9 bytes, and the Blob's type becomes the request's Content-Type.
  EXPECT_EQ(unordered(echo),
            unordered(Json{{"method", "POST"}, {"contentType", "text/x-test"}, {"length", 9}, {"body", "blob body"}}));
}

TEST_F(SchemeTest, FormDataWithAFileArrivesAsMultipart) {
  Json echo = in_page("launcher", R"js(
    const form = new FormData();
    form.append('f', new File(['file content'], 'a.txt', { type: 'text/plain' }));
    form.append('x', 'y');
    const response = await fetch('e2e-scheme://localhost/echo', { method: 'POST', body: form });
    return await response.json();
  )js");
  // An absent contentType yields an empty string, so the assertion below stops the test before
  // substr would run on a missing prefix.
  const std::string type = echo.value("contentType", "");
  ASSERT_THAT(type, StartsWith("multipart/form-data; boundary="));
  // The browser picks the boundary, so it is read back from the header and the expected body is
  // built around it. Each part opens with "--boundary" and CRLF, and the closing boundary ends
  // with "--".
  const std::string boundary = type.substr(std::string("multipart/form-data; boundary=").size());
  EXPECT_EQ(echo.value("body", ""), "--" + boundary + "\r\n" +
                                        "Content-Disposition: form-data; name=\"f\"; filename=\"a.txt\"\r\n"
                                        "Content-Type: text/plain\r\n\r\nfile content\r\n"
                                        "--" +
                                        boundary + "\r\n" +
                                        "Content-Disposition: form-data; name=\"x\"\r\n\r\ny\r\n"
                                        "--" +
                                        boundary + "--\r\n");
}

TEST_F(SchemeTest, XmlHttpRequestBlobBodyArrivesAsBytes) {
  Json echo = in_page("launcher", R"js(
    return await new Promise((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open('POST', 'e2e-scheme://localhost/echo');
      request.onload = () => resolve(JSON.parse(request.responseText));
      request.onerror = () => reject(new Error('request failed'));
      request.send(new Blob(['xhr blob'], { type: 'text/x-xhr' }));
    });
  )js");
  // XMLHttpRequest sends its body by a path of its own. Its Blob must also arrive as bytes: "xhr
  // blob" is 8 of them.
  EXPECT_EQ(unordered(echo),
            unordered(Json{{"method", "POST"}, {"contentType", "text/x-xhr"}, {"length", 8}, {"body", "xhr blob"}}));
}

TEST_F(SchemeTest, BlobBodyTheScriptCannotReachIsRefusedWithoutEndingTheProgram) {
  // A worker's fetch bypasses the page script that turns Blobs into bytes;
  // WebKitGTK cannot hand such a body over, and the platform answers 400.
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app_, "scheme-page", 400, 300));
  // The promise resolves with either the worker's message or its error message, so a failing
  // worker shows up as an error object instead of leaving the test waiting.
  Json outcome = in_page("scheme-page", R"js(
    return await new Promise((resolve) => {
      const worker = new Worker('/worker.js');
      worker.onmessage = (event) => resolve(event.data);
      worker.onerror = (event) => resolve({ error: event.message });
    });
  )js");
  EXPECT_EQ(unordered(outcome), unordered(Json{{"status", 400}, {"body", blob_refused_text}}));
  // Every JSON line the app printed is scanned. A "scheme" line with method POST would mean the
  // refused request reached the handler.
  for (const Json& line : app_->json_lines()) {
    EXPECT_FALSE(line.contains("scheme") && line["scheme"].value("method", "") == "POST")
        << "the handler saw the refused request: " << line;
  }
  // Still running and answering.
  EXPECT_EQ(in_page("launcher", "return await window.__vantoIpc.invoke('e2e_echo', 'alive');"), Json("alive"));

  // Each refused read leaves memory behind, so that page may send no more
  // bodies, though it may still load; other pages are not affected.
  EXPECT_EQ(in_page("scheme-page", put_and_get),
            Json::array({Json::array({400, bodies_no_longer_read_text}), Json::array({200, "status 200"})}));
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app_, "other-page", 400, 300));
  // A fresh page gets 200 and its three bytes echoed back, so the refusal stays with the page that
  // caused it.
  EXPECT_EQ(in_page("other-page", put_and_get), Json::array({Json::array({200, 3}), Json::array({200, "status 200"})}));
}

TEST_F(SchemeTest, FormSubmissionWithAScriptMadeFileIsRefusedWithoutEndingTheProgram) {
  // A form submission is a navigation: no page script sees its body.
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app_, "scheme-page", 400, 300));
  // eval runs the submission without waiting for a returned value. What the submission led to is
  // read back from the page afterwards.
  auto submitted = app_->command({{"eval", R"js(
    const form = document.createElement('form');
    form.method = 'post';
    form.enctype = 'multipart/form-data';
    form.action = '/echo?submitted';
    const input = document.createElement('input');
    input.type = 'file';
    input.name = 'file';
    const files = new DataTransfer();
    files.items.add(new File(['made in script'], 'made.txt'));
    input.files = files.files;
    form.appendChild(input);
    document.body.appendChild(form);
    form.submit();
  )js"},
                                  {"webview", "scheme-page"}});
  ASSERT_TRUE(submitted) << submitted.error();
  // The refusal is the page now shown.
  Json shown;
  // The refusal page appears some time after the submit, so the page text is polled every 200 ms
  // until the deadline. A failed report or other text just means another try, and shown stays null
  // if the text never appears.
  const auto deadline = std::chrono::steady_clock::now() + answer_limit;
  while (std::chrono::steady_clock::now() < deadline) {
    auto report = app_->run_in_page("scheme-page", "return document.body ? document.body.innerText : '';");
    if (report && report->value("value", Json()) == Json(blob_refused_text)) {
      shown = (*report)["value"];
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(shown, Json(blob_refused_text));
  for (const Json& line : app_->json_lines()) {
    EXPECT_FALSE(line.contains("scheme") && line["scheme"].value("method", "") == "POST") << line;
  }
  EXPECT_EQ(in_page("launcher", "return await window.__vantoIpc.invoke('e2e_echo', 'alive');"), Json("alive"));
}

TEST_F(SchemeTest, AnswersGivenOnAnotherThreadReachThePage) {
  // The text resolves only after the handler's answer, given on another thread, has reached the
  // page; "slow" is that answer's body.
  EXPECT_EQ(in_page("launcher", "return await (await fetch('e2e-scheme://localhost/slow')).text();"), Json("slow"));
}

TEST_F(SchemeTest, AnswerAfterItsWebViewHasGoneIsHarmless) {
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app_, "scheme-page", 400, 300));
  // Only lines printed after this point are searched, so earlier output cannot satisfy the waits
  // below.
  const std::size_t from = app_->line_count();
  ASSERT_TRUE(app_->command({{"eval", "fetch('/slow');"}, {"webview", "scheme-page"}}));
  // Waiting for the handler to log the request makes sure the web view is closed while the request
  // is in flight, not before it starts.
  ASSERT_TRUE(app_->wait_for_json(
      [](const Json& line) { return line.contains("scheme") && line["scheme"].value("path", "") == "/slow"; },
      answer_limit, from));
  // Gone before the answer comes (100 ms later, from another thread).
  ASSERT_TRUE(app_->command({{"close_webview", "scheme-page"}}));
  // The "answered" line shows the handler still answered after the close. The e2e_echo call below
  // then checks that the program survived delivering it.
  ASSERT_TRUE(app_->wait_for_json(
      [](const Json& line) { return line.contains("answered") && line["answered"].value("path", "") == "/slow"; },
      answer_limit, from));
  EXPECT_EQ(in_page("launcher", "return await window.__vantoIpc.invoke('e2e_echo', 'alive');"), Json("alive"));
}

TEST_F(SchemeTest, RequestsNameTheWebViewThatMadeThem) {
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app_, "scheme-page", 400, 300));
  // Adding the child loads /page.html through the scheme, so that load's request line must carry
  // the child's web view name.
  auto request = app_->wait_for_json(
      [](const Json& line) { return line.contains("scheme") && line["scheme"].value("path", "") == "/page.html"; });
  ASSERT_TRUE(request);
  EXPECT_EQ((*request)["scheme"].value("webview", ""), "scheme-page");
}

}  // namespace
}  // namespace e2e
