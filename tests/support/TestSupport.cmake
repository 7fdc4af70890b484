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

# The precompiled headers the Qt test programs share (cmake/Zelo.cmake,
# zelo_share_test_pch), one for each set of Qt modules a test program may
# use. Programs of their own, so that they are compiled with the options of
# the test programs, not of a library; built only when a test uses them.
if(BUILD_TESTING)
  set(pch_main ${CMAKE_BINARY_DIR}/ZeloTestPch.cpp)
  file(CONFIGURE OUTPUT ${pch_main} CONTENT "int main() { return 0; }\n")
  foreach(modules core gui widgets core_network gui_network widgets_network)
    set(pch ZeloTestPch_${modules})
    add_executable(${pch} EXCLUDE_FROM_ALL ${pch_main})
    target_link_libraries(${pch} PRIVATE Qt5::Test ZeloTestSupport)
    if(modules MATCHES "^gui")
      target_link_libraries(${pch} PRIVATE Qt5::Gui)
    elseif(modules MATCHES "^widgets")
      target_link_libraries(${pch} PRIVATE Qt5::Widgets)
    endif()
    if(modules MATCHES "network")
      target_link_libraries(${pch} PRIVATE Qt5::Network)
    endif()
    zelo_warnings(${pch})
    target_precompile_headers(${pch} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TestPch.h)
    set_target_properties(${pch} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endforeach()
endif()
