# Every target of ours compiles with the same warning set; third-party headers
# are included as system headers so their warnings stay out of the way.
add_library(vanto_warnings INTERFACE)
target_compile_options(vanto_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
  # GCC 12 reports std::variant members as maybe-uninitialized at -O2 where
  # they are not (moves of variants of vectors); the warning is noise there.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
  $<$<BOOL:${VANTO_WERROR}>:-Werror>)
