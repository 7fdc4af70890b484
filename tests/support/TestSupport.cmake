# What the tests and benchmarks share: a look at database files from
# outside the table classes, environment and time-zone scopes, pictures and
# files made by the real tools, filter samples as a host makes them, a
# recording media host. Included from the top folder (not a component
# folder) so that the benchmarks have it without the tests.
add_library(ZeloTestSupport STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EnvironmentScope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqlRows.cpp)
target_include_directories(ZeloTestSupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(ZeloTestSupport PUBLIC Qt5::Core Qt5::Sql)
zelo_warnings(ZeloTestSupport)
