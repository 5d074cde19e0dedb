include(GoogleTest)

# vanto_test_program_flags(<target>)
# A test program's own code is compiled at -O1 in the ordinary build: the
# code under test keeps -O2 in its libraries, and a test file that includes
# GoogleTest's templates builds in about half the time, which is most of CI's
# build on a small machine.
function(vanto_test_program_flags target)
  # GCC 12 at -O1 reports std::string's operator+ as writing out of bounds
  # (known false positives of its inlined memcpy), where -O2 does not.
  set(gcc_o1_false_positives -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
  target_compile_options(${target} PRIVATE
    "$<$<CONFIG:RelWithDebInfo>:-O1>"
    "$<$<AND:$<CONFIG:RelWithDebInfo>,$<CXX_COMPILER_ID:GNU>>:${gcc_o1_false_positives}>")
endfunction()

# vanto_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# Builds one GoogleTest program and registers each of its tests with CTest.
function(vanto_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vanto_test_support GTest::gmock_main vanto_warnings)
  vanto_test_program_flags(${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
