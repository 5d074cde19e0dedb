#include "platform/gtk/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace {

TEST(NavigationPolicy, TheHttpLoopbackFormOfEveryServedSchemeIsRecognised) {
  const std::vector<std::string> served = {"app", "vanto-editor", "e2e-scheme"};
  struct Case {
    const char* uri;
    bool loopback_form;
  };
  const Case cases[] = {
      {"http://vanto-editor.localhost/", true},
      {"http://vanto-editor.localhost", true},
      {"http://vanto-editor.localhost/deep/path?q=1#f", true},
      {"http://VANTO-EDITOR.LocalHost/", true},
      {"HTTP://e2e-scheme.localhost/page.html", true},
      {"http://app.localhost/index.html", true},
      // Still a request to the loopback address, whatever the port or user.
      {"http://vanto-editor.localhost:8080/", true},
      {"http://vanto-editor.localhost:80/", true},
      {"http://user:secret@vanto-editor.localhost/", true},
      // The schemes' own form, and schemes not served here.
      {"vanto-editor://localhost/", false},
      {"app://localhost/index.html", false},
      {"http://vanto-cloud.localhost/", false},
      {"http://localhost/", false},
      {"http://127.0.0.1/", false},
      // Only plain http, and only that exact host.
      {"https://vanto-editor.localhost/", false},
      {"ws://vanto-editor.localhost/", false},
      {"http://vanto-editor.localhost./", false},
      {"http://vanto-editor.localhost.example.com/", false},
      {"http://x.vanto-editor.localhost/", false},
      {"http://vanto-editorlocalhost/", false},
      {"not a url", false},
      {"about:blank", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::gtk::is_loopback_form_of_scheme(c.uri, served), c.loopback_form) << c.uri;
  }
}

TEST(NavigationPolicy, NoServedSchemeMeansNothingIsRecognised) {
  EXPECT_FALSE(platform::gtk::is_loopback_form_of_scheme("http://vanto-editor.localhost/", {}));
}

}  // namespace
