#pragma once

// Addresses and whether they belong to the editor origin, for every test of
// that rule (the rule itself and the editor web view's navigation filter).

#include <vector>

namespace editor_origin_test {

struct OriginCase {
  const char* url;
  bool editor_origin;
};

inline const std::vector<OriginCase>& origin_cases() {
  static const std::vector<OriginCase> cases = {
      // The custom-scheme form, with any path, query and fragment.
      {"vanto-editor://localhost", true},
      {"vanto-editor://localhost/", true},
      {"vanto-editor://localhost/app.js?layer=2#top", true},
      {"vanto-editor://localhost/a/../b", true},
      // The scheme is lower-cased by the parser, the host is kept as written.
      {"VANTO-EDITOR://localhost/", true},
      {"vanto-editor://LOCALHOST/", false},
      // The http form; the parser lower-cases scheme and host and drops port 80.
      {"http://vanto-editor.localhost", true},
      {"http://vanto-editor.localhost/api/glyphs?layer=2#x", true},
      {"HTTP://VANTO-EDITOR.LOCALHOST/", true},
      {"http://vanto-editor.localhost:80/", true},
      {"http://vanto-editor.localhost:0080/", true},
      // An explicit port.
      {"http://vanto-editor.localhost:8080/", false},
      {"vanto-editor://localhost:8080/", false},
      {"vanto-editor://localhost:80/", false},
      // A user name or a password.
      {"vanto-editor://user@localhost/", false},
      {"vanto-editor://:secret@localhost/", false},
      {"http://user@vanto-editor.localhost/", false},
      {"http://user:secret@vanto-editor.localhost/", false},
      {"http://:secret@vanto-editor.localhost/", false},
      // Other schemes, or the hosts swapped between the forms.
      {"https://vanto-editor.localhost/", false},
      {"ws://vanto-editor.localhost/", false},
      {"https://example.com/", false},
      {"vanto-cloud://localhost/", false},
      {"vanto-editor://vanto-editor.localhost/", false},
      {"http://localhost/", false},
      {"http://127.0.0.1/", false},
      // Hosts that only look alike.
      {"http://vanto-editor.localhost./", false},
      {"http://vanto-editor.localhost.example.com/", false},
      {"http://xvanto-editor.localhost/", false},
      // No host, or an empty one.
      {"vanto-editor:/app.js", false},
      {"vanto-editor:///app.js", false},
  };
  return cases;
}

}  // namespace editor_origin_test
