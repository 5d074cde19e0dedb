/*
 * Decides whether a page may invoke a built-in command. is_allowed first reads the denied table,
 * where one entry whose context matches refuses the command regardless of its label patterns. It
 * then reads the allowed table, where an entry needs a matching context and a matching web view or
 * window label. Labels and remote addresses go through the glob matcher matches_from.
 */
#include "framework/access_list.hpp"

#include <algorithm>

namespace framework {

namespace {

bool matches_from(const std::string& pattern, std::size_t p, const std::string& label, std::size_t l) {
  // Iterative wildcard matching with backtracking to the last "*".
  std::size_t star = std::string::npos;
  std::size_t star_label = 0;
  while (l < label.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == label[l])) {
      ++p;
      ++l;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_label = l;
    } else if (star != std::string::npos) {
      // After a mismatch past a '*', the star absorbs one more label character and matching
      // resumes just after it: "a*c" against "abbc" retries at positions 2 and 3 until 'c' lines
      // up.
      p = star + 1;
      l = ++star_label;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool any_matches(const std::vector<std::string>& patterns, const std::string& label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return matches_label_pattern(pattern, label); });
}

bool context_matches(const AccessContext& context, const AccessRequest& request) {
  // Local entries apply only to local pages, and remote entries only to remote pages whose address
  // matches the pattern.
  if (context.kind == AccessContext::Kind::local) return request.local_page;
  return !request.local_page && matches_label_pattern(context.remote_url_pattern, request.page_url);
}

bool entry_matches(const AccessEntry& entry, const AccessRequest& request) {
  if (!context_matches(entry.context, request)) return false;
  return any_matches(entry.webview_patterns, request.webview) || any_matches(entry.window_patterns, request.window);
}

bool any_entry_matches(const std::map<std::string, std::vector<AccessEntry>>& table, const AccessRequest& request) {
  auto found = table.find(request.command);
  if (found == table.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(),
                     [&](const AccessEntry& entry) { return entry_matches(entry, request); });
}

}  // namespace

bool matches_label_pattern(const std::string& pattern, const std::string& label) {
  return matches_from(pattern, 0, label, 0);
}

std::string not_allowed_text(const std::string& command) { return "Command " + command + " not allowed by ACL"; }

bool is_allowed(const AccessList& list, const AccessRequest& request) {
  // A denial whose context matches wins over any grant.
  if (auto denied = list.denied.find(request.command); denied != list.denied.end()) {
    for (const auto& entry : denied->second) {
      if (context_matches(entry.context, request)) return false;
    }
  }
  return any_entry_matches(list.allowed, request);
}

}  // namespace framework
