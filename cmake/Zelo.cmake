# Shared build helpers.

set(ZELO_WARNINGS -Wall -Wextra)

# Adds every folder below ROOT (any depth) that has a CMakeLists.txt of its
# own. Intermediate folders carry none, so nothing is added twice.
function(zelo_add_component_dirs root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file ${lists})
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# Applies the project's warning flags to a target of our own code.
function(zelo_warnings target)
  target_compile_options(${target} PRIVATE ${ZELO_WARNINGS})
endfunction()

# For code that ends up in a library loaded at run time (dlopen): its
# thread-locals go into the static TLS block, which glibc keeps a reserve of
# for such libraries, instead of a block allocated on each thread's first use.
# Access gets cheaper, and the leak checker of the sanitizer builds no longer
# meets those blocks: glibc 2.36 allocates them with plain malloc, and the
# checker now and then takes the 16 bytes before one for a header of its own
# and crashes at exit, after every test has passed.
function(zelo_static_tls target)
  target_compile_options(${target} PRIVATE -ftls-model=initial-exec)
endfunction()

# Copies the installation data files (data/) into the program folder.
function(zelo_add_data_files data_dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${data_dir} ${data_dir}/*)
  set(outputs)
  foreach(f ${files})
    set(out ${ZELO_BIN_DIR}/${f})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${data_dir}/${f} ${out}
      DEPENDS ${data_dir}/${f} VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  # One style sheet serves the help of every language: it is copied into each
  # language's Help folder that has none of its own.
  set(sheet ${data_dir}/en-US/Help/Orv_Help.css)
  foreach(f ${files})
    if(f MATCHES "^([^/]+)/Help/CameraOverview\\.html$"
       AND NOT EXISTS ${data_dir}/${CMAKE_MATCH_1}/Help/Orv_Help.css)
      set(out ${ZELO_BIN_DIR}/${CMAKE_MATCH_1}/Help/Orv_Help.css)
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${sheet} ${out}
        DEPENDS ${sheet} VERBATIM)
      list(APPEND outputs ${out})
    endif()
  endforeach()
  add_custom_target(zelo_data ALL DEPENDS ${outputs})
endfunction()

# zelo_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s]
#                [DISPLAY offscreen|desktop|bare-x|two-screens])
# A QtTest executable registered with CTest, linked with the tests' support
# library (tests/support). Each run gets a private HOME,
# XDG folders and TMPDIR (tests/run-isolated) and, by DISPLAY, Qt's offscreen
# platform (the default), an X display of its own with a window manager
# (desktop), one without (bare-x), or one with a window manager whose
# monitors can be switched on and off (two-screens).
# The Windows stand-in sees build/bin as the program folder
# (ZELO_PROGRAM_PATH) and only records shell launches (ZELO_SHELL_DRY_RUN).
function(zelo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;DISPLAY" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ZeloTestSupport ${T_LIBS})
  if(ZELO_TSAN)
    target_link_libraries(${name} PRIVATE ZeloTsanQt)
  endif()
  zelo_warnings(${name})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(TARGET zelo_data)
    add_dependencies(${name} zelo_data)
  endif()
  zelo_register_test(${name} ${name} DISPLAY "${T_DISPLAY}" TIMEOUT "${T_TIMEOUT}" LABELS ${T_LABELS})
  # Once the folder's CMakeLists.txt has given the test its own options (a
  # deferred call's arguments are read when it runs: the name goes in now).
  cmake_language(EVAL CODE "cmake_language(DEFER CALL zelo_share_test_pch [[${name}]])")
endfunction()

# The targets whose compile options a target gets: those it links, and
# those they pass on to the programs that link them (not what a library
# links for itself, $<LINK_ONLY:...> included).
function(zelo_usage_targets target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL target)
      get_target_property(links ${item} LINK_LIBRARIES)
    else()
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      if(NOT link MATCHES "^\\$<" AND TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The Qt test programs share precompiled headers (tests/support/TestPch.h,
# made in tests/support/TestSupport.cmake) instead of each compiling QtTest
# and the Qt modules' headers again. QtTest's headers depend on the Qt
# modules a program uses (QTEST_MAIN makes a QApplication with Widgets, a
# QGuiApplication with Gui; Network adds helpers), so there is one header
# for each set of them: a program takes the one made with its own. A test
# built with compile options of its own (code under a sanitizer the rest of
# its build is not) compiles its headers itself.
function(zelo_share_test_pch target)
  if(NOT TARGET ZeloTestPch_core)
    return()
  endif()
  get_target_property(options ${target} COMPILE_OPTIONS)
  get_target_property(shared_options ZeloTestPch_core COMPILE_OPTIONS)
  zelo_option_left_out("${options}" "${shared_options}" extra)
  if(extra)
    message(VERBOSE "${target} compiles its headers itself: it adds ${extra}")
    return()
  endif()
  zelo_usage_targets(${target} linked)
  if(Qt5::Widgets IN_LIST linked)
    set(flavour widgets)
  elseif(Qt5::Gui IN_LIST linked)
    set(flavour gui)
  else()
    set(flavour core)
  endif()
  if(Qt5::Network IN_LIST linked)
    string(APPEND flavour _network)
  endif()
  zelo_interface_options("${linked}" options)
  zelo_usage_targets(ZeloTestPch_${flavour} pch_linked)
  zelo_interface_options("${pch_linked}" shared_options)
  zelo_option_left_out("${options}" "${shared_options}" extra)
  if(extra)
    message(VERBOSE "${target} compiles its headers itself: a library it links adds ${extra}")
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ZeloTestPch_${flavour})
endfunction()

# The first of options that the shared header was not made with, or
# nothing.
function(zelo_option_left_out options shared_options out)
  set(${out} "" PARENT_SCOPE)
  foreach(option IN LISTS options)
    if(option AND NOT option IN_LIST shared_options)
      set(${out} "${option}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The compile options that the targets pass on to what links them (-pthread
# from a pkg-config library, say): a header precompiled without one of them
# does not fit a program compiled with it.
function(zelo_interface_options targets out)
  set(all)
  foreach(item IN LISTS targets)
    get_target_property(options ${item} INTERFACE_COMPILE_OPTIONS)
    if(options)
      list(APPEND all ${options})
    endif()
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# zelo_register_test(<test name> <executable target> [DISPLAY ...] [TIMEOUT s]
#                    [LABELS ...] [ARGS ...])
# Registers one more CTest run of a test executable, for instance the same
# window test once with and once without a window manager.
function(zelo_register_test name target)
  cmake_parse_arguments(T "" "TIMEOUT;DISPLAY" "LABELS;ARGS" ${ARGN})
  set(runner ${CMAKE_SOURCE_DIR}/tests/run-isolated)
  if(T_DISPLAY STREQUAL "desktop")
    set(runner ${runner} --desktop)
  elseif(T_DISPLAY STREQUAL "bare-x")
    set(runner ${runner} --bare-x)
  elseif(T_DISPLAY STREQUAL "two-screens")
    set(runner ${runner} --two-screens)
  elseif(T_DISPLAY AND NOT T_DISPLAY STREQUAL "offscreen")
    message(FATAL_ERROR "zelo_register_test: unknown DISPLAY ${T_DISPLAY}")
  endif()
  add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${target}> ${T_ARGS})
  # Limits only catch a hang: a sanitizer build on a busy machine runs a test
  # many times slower than alone.
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 900)
  endif()
  set(environment "ZELO_BIN_DIR=${ZELO_BIN_DIR}" "ZELO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "ZELO_PROGRAM_PATH=${ZELO_BIN_DIR}/ZeloCamera" "ZELO_SHELL_DRY_RUN=1" ${ZELO_SANITIZER_ENV})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
  # Once the folder's CMakeLists.txt may have raised the limit.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL zelo_fit_function_limit [[${name}]])")
  if(T_DISPLAY AND NOT T_DISPLAY STREQUAL "offscreen")
    list(APPEND T_LABELS x11)
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# QtTest ends a test whose function runs longer than its own limit (300 s
# unless told otherwise). A function cannot run longer than its whole test:
# given the test's CTest limit, QtTest's never ends a test CTest would have
# let go on.
function(zelo_fit_function_limit name)
  get_test_property(${name} TIMEOUT seconds)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${seconds}000")
endfunction()
