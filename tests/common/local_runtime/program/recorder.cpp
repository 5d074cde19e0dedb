#include "recorder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "bytes.hpp"

namespace stand_in {

Recorder::Recorder(const std::filesystem::path& control_folder, std::string key)
    : pid_(static_cast<int>(::getpid())), key_(std::move(key)) {
  if (control_folder.empty()) return;
  const std::string file = (control_folder / "record.jsonl").string();
  fd_ = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    const std::string complaint = "test_local_runtime: cannot record to " + file + ": " + std::strerror(errno) + "\n";
    write_all(STDERR_FILENO, complaint);
  }
}

Recorder::~Recorder() {
  if (fd_ >= 0) ::close(fd_);
}

void Recorder::record(std::string_view event, const Json& fields) const {
  if (fd_ < 0) return;
  Json line = Json::object();
  line["pid"] = pid_;
  line["key"] = key_;
  line["event"] = std::string(event);
  for (const auto& [name, value] : fields.items()) line[name] = value;
  const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  // One write for the whole line: with O_APPEND the kernel places it at the
  // end in one piece, whatever other runs append meanwhile.
  while (true) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace stand_in
