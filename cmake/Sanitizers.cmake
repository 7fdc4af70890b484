# Sanitizer builds, each in a folder of its own (scripts/test --asan, --tsan).
# ZELO_SANITIZER_ENV holds the run-time options every test and every tool run
# at build time gets: our suppression files (sanitizers/) and "stop at the
# first report", so a report fails the test or the build.

option(ZELO_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
option(ZELO_TSAN "Build with ThreadSanitizer" OFF)
if(ZELO_SANITIZE AND ZELO_TSAN)
  message(FATAL_ERROR "ZELO_SANITIZE and ZELO_TSAN exclude each other: use two build folders")
endif()

set(ZELO_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/sanitizers)
set(ZELO_SANITIZER_ENV)
set(ZELO_FUZZ OFF)
if(ZELO_SANITIZE)
  set(flags -fsanitize=address,undefined -fno-sanitize-recover=all)
  # clang's check of a call's function type is left out: functions found by
  # name (GetProcAddress, plug-in entry points) are called over their C
  # interface, whose parameter types caller and library (or its test
  # stand-in) declare each on their own side.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND flags -fno-sanitize=function)
  endif()
  # Built with clang, the AddressSanitizer build also carries the fuzz
  # targets (fuzz/): the code they reach is compiled with libFuzzer's
  # coverage counters.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
    check_cxx_source_compiles([[
      #include <cstddef>
      #include <cstdint>
      extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
    ]] ZELO_LIBFUZZER_WORKS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(ZELO_LIBFUZZER_WORKS)
      set(ZELO_FUZZ ON)
      list(APPEND flags -fsanitize=fuzzer-no-link)
    endif()
  endif()
  set(ZELO_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:suppressions=${ZELO_SUPPRESSIONS}/asan.supp"
    "LSAN_OPTIONS=suppressions=${ZELO_SUPPRESSIONS}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${ZELO_SUPPRESSIONS}/ubsan.supp")
elseif(ZELO_TSAN)
  set(flags -fsanitize=thread)
  # Listing the sound devices makes ALSA open and close its plug-in modules
  # over and over, and the sanitizer lists every loaded module again each
  # time: minutes per listing. The tests use their own microphones, so ALSA
  # gets an empty configuration here and lists nothing.
  set(alsa_config ${CMAKE_BINARY_DIR}/alsa-empty.conf)
  file(WRITE ${alsa_config} "")
  set(ZELO_SANITIZER_ENV
    "TSAN_OPTIONS=suppressions=${ZELO_SUPPRESSIONS}/tsan.supp:halt_on_error=1:second_deadlock_stack=1:print_suppressions=0"
    "ALSA_CONFIG_PATH=${alsa_config}")
endif()
if(ZELO_SANITIZE OR ZELO_TSAN)
  # -O1 keeps the build short and the reports' stacks whole; line tables
  # only (-g1) are enough for file and line in every frame.
  add_compile_options(${flags} -fno-omit-frame-pointer -O1 -g1)
  add_link_options(${flags})
endif()
