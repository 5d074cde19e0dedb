// Where a relayed request goes when the runtime's address has more than a
// scheme, a host and a port: the launch accepts a user name, a password and a
// fragment, and none of them may change what the runtime receives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/editor_sessions/stand_in_session.hpp"
#include "relay_fixture.hpp"

namespace editor_protocol_test {
namespace {

using ::testing::ElementsAre;

struct Sent {
  const char* uri;
  const char* target;  // as the runtime received it
  int status;          // the stand-in's answer: its home page, or no such route
};

// Requests whose path and query the address's parts could disturb.
const std::vector<Sent> sent = {
    {"vanto-editor://localhost", "/", 200},
    {"vanto-editor://localhost/api/glyphs?layer=2", "/api/glyphs?layer=2", 404},
    {"vanto-editor://localhost/q?it's=%41&a=b%20c", "/q?it's=%41&a=b%20c", 404},
    {"http://vanto-editor.localhost/empty?", "/empty?", 404},
};

class RelayAddressTest : public RelayTest {
 protected:
  // Relays each of `sent` from editor-1 to the session of `name`; the runtime
  // must receive each with its own target and no header the page did not
  // send, Authorization above all.
  void expect_sent_as_the_page_sent_them(const std::string& name) {
    std::size_t count = recorded(name).size();
    for (const Sent& request : sent) {
      SCOPED_TRACE(request.uri);
      auto pending = get("editor-1", request.uri);
      EXPECT_EQ(answer_of(pending).status, request.status);
      const auto records = recorded(name);
      ASSERT_EQ(records.size(), ++count) << "one request reached the runtime";
      EXPECT_EQ(records.back()["target"], request.target);
      std::vector<std::string> lines;
      for (const std::string& line : records.back()["header_lines"].get<std::vector<std::string>>())
        if (!line.starts_with("Host:")) lines.push_back(line);
      EXPECT_THAT(lines, ElementsAre()) << "headers the page never sent";
    }
  }

  // The runtime's address as the session under "launcher" holds it.
  support::url::Url address_of_session() {
    auto map = sessions().lock();
    EXPECT_TRUE(map) << map.error();
    return (*map)->at("launcher").address;
  }

  // Ends the session under "launcher" and its runtime, so the next can take
  // its place.
  void end_session() {
    auto map = sessions().lock();
    ASSERT_TRUE(map) << map.error();
    auto& runtime = (*map)->at("launcher").child;
    (void)runtime.kill();
    (void)runtime.wait();
    (*map)->erase("launcher");
  }
};

TEST_F(RelayAddressTest, ARequestGoesToTheAnnouncedHostAndPortWithItsOwnPathAndQueryAndNoCredential) {
  // As the runtime announces them; {port} is its own.
  const char* const announced[] = {
      "http://user:pw@127.0.0.1:{port}/",
      "http://user@127.0.0.1:{port}/",
      "http://127.0.0.1:{port}/#frag",
      "http://127.0.0.1:{port}/#",
      "http://user:pw@127.0.0.1:{port}/#frag?layer=1",
      "http://user:pw@127.0.0.1:{port}#frag",
  };
  int run = 0;
  for (const char* address : announced) {
    SCOPED_TRACE(address);
    const std::string name = "Announced" + std::to_string(++run);
    control_.behave(name + ".ufo", {{"announce.line", std::string("Vanto local prototype: ") + address}});
    add_session("launcher", name, "editor-1");
    if (HasFatalFailure()) return;
    const auto held = address_of_session();
    EXPECT_TRUE(!held.username().empty() || held.fragment()) << held.href() << ": the session holds a plain address";

    expect_sent_as_the_page_sent_them(name);
    end_session();
  }
}

TEST_F(RelayAddressTest, TheRequestsPathAndQueryReplaceThoseOfTheAddress) {
  // The launch accepts only the path "/" and no query; the relay does not
  // depend on it.
  add_session("launcher", "Pathed", "editor-1");
  {
    auto map = sessions().lock();
    ASSERT_TRUE(map) << map.error();
    auto& held = (*map)->at("launcher").address;
    const std::string port = std::to_string(*held.port());
    held = *support::url::Url::parse("http://user:pw@127.0.0.1:" + port + "/base/dir/?kept=no#frag");
  }
  expect_sent_as_the_page_sent_them("Pathed");
}

}  // namespace
}  // namespace editor_protocol_test
