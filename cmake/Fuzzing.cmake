# The fuzz build: every library the targets link is instrumented for
# libFuzzer's coverage and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer; only the targets themselves link libFuzzer's
# main (vanto_add_fuzz_target). Undefined behaviour aborts, so libFuzzer keeps
# the input that caused it.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VANTO_FUZZ needs clang (libFuzzer); use the fuzz preset")
endif()
if(VANTO_BUILD_TESTS)
  message(FATAL_ERROR "VANTO_FUZZ builds no tests: set VANTO_BUILD_TESTS=OFF")
endif()
if(NOT VANTO_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VANTO_FUZZ brings its own sanitizers: leave VANTO_SANITIZE empty")
endif()

add_compile_options(
  -fsanitize=fuzzer-no-link,address,undefined
  -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# vanto_add_fuzz_target(<name> SOURCES <files...> [LIBS <targets...>])
function(vanto_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vanto_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
