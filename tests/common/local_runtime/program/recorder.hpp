#pragma once

// The run's records: JSON lines appended to <control>/record.jsonl. The file
// is opened with O_APPEND and each line goes out in a single write(), so the
// lines of runs that record at the same moment never interleave. Every line
// starts with the run's "pid", its "key" and the "event"; the event's own
// fields follow. Text that is not UTF-8 is written with U+FFFD in its place;
// fields that must be exact are given in hexadecimal beside it.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace stand_in {

using Json = nlohmann::ordered_json;

class Recorder {
 public:
  // Records nothing when control_folder is empty (no control folder given):
  // the program can then be tried by hand.
  Recorder(const std::filesystem::path& control_folder, std::string key);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Safe from any thread. `fields` is an object whose members follow the
  // three common ones.
  void record(std::string_view event, const Json& fields = Json::object()) const;
  // False when nothing is recorded, so that callers can skip building records.
  bool active() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  int pid_ = 0;
  std::string key_;
};

}  // namespace stand_in
