/*
 * Serves the duplicate request. The handler reads the ticket named in the JSON body from the
 * family file's folder and records what it found. It writes that record at once, waits as the
 * behaviour says, and then makes the copy and answers. read_whole, make_copy and wait_as_told are
 * its helpers. The route holds a reference to the ProjectRunSetting, which must outlive it.
 */
#include "duplicate_route.hpp"

#include <cctype>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "bytes.hpp"

namespace stand_in {

namespace {

namespace fs = std::filesystem;

// Reads in binary so the recorded text and hex are the ticket's exact bytes; none when the file
// cannot be opened.
std::optional<std::string> read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The extension is compared in lower case, so "Family.DesignSpace" counts as a Designspace
// project.
bool is_designspace(const fs::path& project) {
  std::string extension = project.extension().string();
  for (char& letter : extension) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  return extension == ".designspace";
}

// The copy as the runtime's contract describes it; a failure answers 500.
bool make_copy(const fs::path& project, const fs::path& destination) {
  std::error_code error;
  if (!is_designspace(project)) {
    // A project folder is copied whole; a project that is not a folder leaves only an empty
    // destination folder.
    if (fs::is_directory(project, error)) {
      fs::copy(project, destination, fs::copy_options::recursive, error);
    } else {
      fs::create_directories(destination, error);
    }
    return !error;
  }
  fs::create_directories(destination, error);
  if (error) return false;
  // The document takes the destination folder's name: a destination /out/Copy gives
  // /out/Copy/Copy.designspace.
  std::ofstream document(destination / (destination.filename().string() + ".designspace"), std::ios::binary);
  document << "<?xml version='1.0' encoding='UTF-8'?>\n<designspace format=\"5.0\">\n</designspace>\n";
  document.close();
  // Success is read from the stream state after close, so a failed open or write reports false.
  return static_cast<bool>(document);
}

void wait_as_told(const DuplicateBehaviour& behaviour) {
  std::this_thread::sleep_for(behaviour.delay);
  if (!behaviour.hold_until) return;
  std::error_code absent;
  while (!fs::exists(*behaviour.hold_until, absent)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

Route duplicate_route(const ProjectRunSetting& setting) {
  return Route{
      "POST", "/api/duplicate",
      [&setting](const httplib::Request& request, httplib::Response& response, RequestRecord& record) {
        // Parsing without exceptions turns bad JSON into a discarded value, which is_object
        // rejects, so no ticket is taken.
        const Json body = Json::parse(request.body, nullptr, false);
        std::optional<std::string> ticket;
        if (body.is_object() && body.contains("ticket") && body["ticket"].is_string())
          ticket = body["ticket"].get<std::string>();
        std::optional<std::string> destination;
        // Without a family file there is no workspace to look in, so the ticket stays unread and
        // the answer is 400.
        if (ticket && !setting.family_file.empty())
          destination = read_whole(setting.family_file.parent_path() / *ticket);
        record.add("ticket", ticket ? Json(*ticket) : Json(nullptr));
        record.add("ticket_exists", destination.has_value());
        record.add("ticket_text", destination ? Json(*destination) : Json(nullptr));
        record.add("ticket_hex", destination ? Json(to_hex(*destination)) : Json(nullptr));
        // The record is written before any wait, so a test can read it while hold_until holds the
        // answer back.
        record.write();

        const DuplicateBehaviour& steered = setting.behaviour.duplicate;
        wait_as_told(steered);
        if (!destination) {
          response.status = 400;
          response.set_content(R"({"error":"The stand-in runtime could not read the ticket."})", "application/json");
          return;
        }
        // Only a 2xx status makes the copy; a steered 404, for example, answers without touching
        // the destination.
        const bool succeeds = steered.status >= 200 && steered.status <= 299;
        if (succeeds && steered.create_copy && !make_copy(setting.arguments.project, *destination)) {
          response.status = 500;
          response.set_content(R"({"error":"The stand-in runtime could not make the copy."})", "application/json");
          return;
        }
        response.status = steered.status;
        response.set_content(steered.body, "application/json");
      }};
}

}  // namespace stand_in
