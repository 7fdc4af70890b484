# What the tests and benchmarks share: a look at database files from
# outside the table classes, environment and time-zone scopes, pictures and
# files made by the real tools, filter samples as a host makes them, a
# recording media host. Included from the top folder (not a component
# folder) so that the benchmarks have it without the tests.
add_library(ZeloTestSupport STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EnvironmentScope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlRows.cpp)
target_include_directories(ZeloTestSupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ZeloTestSupport PUBLIC Qt5::Core Qt5::Sql Qt5::Test)
zelo_warnings(ZeloTestSupport)

# The precompiled header the Qt test programs share (cmake/Zelo.cmake,
# zelo_share_test_pch). A program of its own, so that it is compiled with
# the options of the test programs, not of a library.
if(BUILD_TESTING)
  set(pch_main ${CMAKE_BINARY_DIR}/ZeloTestPch.cpp)
  file(CONFIGURE OUTPUT ${pch_main} CONTENT "int main() { return 0; }\n")
  add_executable(ZeloTestPch ${pch_main})
  target_link_libraries(ZeloTestPch PRIVATE Qt5::Test ZeloTestSupport)
  zelo_warnings(ZeloTestPch)
  zelo_test_pch_compile_options(ZeloTestPch)
  target_precompile_headers(ZeloTestPch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TestPch.h)
  set_target_properties(ZeloTestPch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
