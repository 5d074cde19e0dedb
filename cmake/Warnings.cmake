# Every target of ours compiles with the same warning set; third-party headers
# are included as system headers so their warnings stay out of the way.
add_library(vanto_warnings INTERFACE)
target_compile_options(vanto_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
  $<$<BOOL:${VANTO_WERROR}>:-Werror>)
