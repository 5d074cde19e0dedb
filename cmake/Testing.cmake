include(GoogleTest)

# vanto_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# Builds one GoogleTest program and registers each of its tests with CTest.
function(vanto_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vanto_test_support GTest::gmock_main vanto_warnings)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
