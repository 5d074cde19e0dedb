#pragma once

// The fields of the `start` record: what the run was given, as the runtime
// finds it, so a test can check what the shell passed on.
//
//   program               the program as started (argument zero: the path the
//                         shell ran, links not resolved)
//   argv                  the arguments exactly as received, without argument zero
//   family_destination    VANTO_FAMILY_DESTINATION, or null when unset
//   family_folder_exists  whether the family file's folder exists (null when unset)
//   family_file_exists    whether the family file itself exists (null when unset)
//   working_folder        the working folder
//   stdin                 what standard input is: readlink of /proc/self/fd/0
//                         ("pipe:[…]", "/dev/null", …), or null when it is closed
//   stdin_kind            "pipe", "null", "closed" or "other"
//   descriptor_limit      {soft, hard}: the run's own RLIMIT_NOFILE

#include "arguments.hpp"
#include "recorder.hpp"

namespace stand_in {

Json start_facts(const char* program, const Arguments& arguments);

}  // namespace stand_in
