# Helpers that keep every folder's CMakeLists short and alike.
#
#   quillmark_library(<name> SOURCES a.cpp ... DEPS <targets>)
#     One static library per source folder. Headers are included from src/ as
#     "folder/file.h", so every library exports src/ as its include root.
#
#   quillmark_test(<name> [LABEL unit|tool] SOURCES a_test.cpp ... DEPS <targets>)
#     One GoogleTest executable, registered with CTest test by test. Tests run
#     with their own source folder as working directory so testdata/ is found.
#     Its own sources are compiled at -O0 in every build type. In a
#     sanitizer build it gets the AddressSanitizer defaults of
#     cmake/asan_options.cpp.
#     Every test of the executable carries its CTest label: `unit` (the
#     default) when none of them starts another program, `tool` when some
#     start one (z3, go, java, javac, the quillmark binary, ...). The
#     executable also joins the target `qm_tests_<label>`, so a build can
#     make the executables of one label alone (`ctest -L <label>` then runs
#     their tests).
#
#   Unity builds of the tests (QUILLMARK_UNITY_TESTS, off by default, on in
#   scripts/test): each test executable's files are compiled in batches of
#   QUILLMARK_UNITY_TESTS_BATCH (8) files, one translation unit a batch, so
#   the headers they share (the standard library, GoogleTest, the code under
#   test) are parsed and instantiated once a batch instead of once a file.
#   The libraries are never batched: they are the program users run. A file
#   with its own compile options is compiled alone anyway.
#
#   quillmark_no_unity(<folder> a_test.cpp ...)
#     Compile the given files of src/<folder> alone under
#     QUILLMARK_UNITY_TESTS: their file-local helpers share a name with those
#     of another file of the same executable (a redefinition, or an overload
#     that makes a call ambiguous). Renaming the helper works as well.
#
#   Precompiled headers (QUILLMARK_PCH, on by default; clang++ only): every
#   library and every test executable reuses one precompiled header of the
#   standard and third-party headers most files include
#   (QUILLMARK_PCH_HEADERS; the tests' one adds GoogleTest and GoogleMock).
#   Parsing those headers is about half of a file's compile time; the
#   sanitizer build (clang++) compiles in about half the time with them. Two
#   headers, because the tests' own files are compiled at -O0 and a
#   precompiled header serves only files compiled with its options. g++ gains
#   nothing: loading its precompiled header (over 100 MB) costs what parsing
#   saves, and GCC 12 forgets that headers read from one are system headers,
#   so its optimiser's false positives inside <string> would fail the build.
#   A file still includes what it uses: the g++ build, without them, shows
#   what one forgot.
#
#   quillmark_gcc12_no_restrict(<folder> a.cpp ...)
#   quillmark_gcc12_no_maybe_uninitialized(<folder> a.cpp ...)
#     Turn GCC 12's -Wrestrict or -Wmaybe-uninitialized off for the given
#     files of src/<folder> (see the top CMakeLists.txt for why); no effect
#     with another compiler.
#
#   quillmark_fuzz_instrument(<library>) and quillmark_fuzz_target(<executable>)
#     With QUILLMARK_FUZZ (clang only): the library under test gets libFuzzer's
#     coverage instrumentation, the executable (which defines
#     LLVMFuzzerTestOneInput) is linked with the libFuzzer runtime.

set(QUILLMARK_PCH_HEADERS
  <algorithm> <atomic> <chrono> <cstdint> <cstdlib> <filesystem> <fstream> <functional> <map>
  <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread> <utility> <vector>
  <nlohmann/json.hpp>)

# quillmark_pch(<target> library|test): the target reuses the precompiled
# header of its kind, made once by an object library of its own with the
# same options.
set(QUILLMARK_USE_PCH OFF)
if(QUILLMARK_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QUILLMARK_USE_PCH ON)
  # Some libraries' package flags bring -pthread, others don't; a precompiled
  # header is refused by a file compiled with the other setting, so every
  # file is compiled with it.
  add_compile_options(-pthread)
endif()
function(quillmark_pch name kind)
  if(NOT QUILLMARK_USE_PCH)
    return()
  endif()
  set(holder qm_pch_${kind})
  if(NOT TARGET ${holder})
    add_library(${holder} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(${holder} PRIVATE nlohmann_json::nlohmann_json Threads::Threads)
    # Without its time stamp the header can be served from the compiler cache.
    target_compile_options(${holder} PRIVATE -Xclang -fno-pch-timestamp)
    set(headers ${QUILLMARK_PCH_HEADERS})
    if(kind STREQUAL "library-o1")
      # clang refuses a precompiled header built at another optimisation level.
      target_compile_options(${holder} PRIVATE -O1)
    elseif(kind STREQUAL "test")
      target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock)
      target_compile_options(${holder} PRIVATE -O0)
      list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_precompile_headers(${name} REUSE_FROM ${holder})
endfunction()

function(quillmark_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(QUILLMARK_SANITIZE AND name IN_LIST QUILLMARK_SANITIZE_O1_LIBRARIES)
    target_compile_options(${name} PRIVATE -O1)
    quillmark_pch(${name} library-o1)
  else()
    quillmark_pch(${name} library)
  endif()
endfunction()

function(quillmark_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  elseif(NOT ARG_LABEL MATCHES "^(unit|tool)$")
    message(FATAL_ERROR "quillmark_test(${name}): LABEL is unit or tool, not ${ARG_LABEL}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT TARGET qm_tests_${ARG_LABEL})
    add_custom_target(qm_tests_${ARG_LABEL})
  endif()
  add_dependencies(qm_tests_${ARG_LABEL} ${name})
  if(QUILLMARK_SANITIZE)
    if(NOT TARGET quillmark_asan_options)
      add_library(quillmark_asan_options OBJECT ${PROJECT_SOURCE_DIR}/cmake/asan_options.cpp)
    endif()
    target_link_libraries(${name} PRIVATE quillmark_asan_options)
  endif()
  # The code under test is built as the build type says (Release: as users
  # build it); the test files themselves are never optimised: optimising
  # GoogleTest's macros costs two to three times the compile time and exposes
  # nothing of the program's.
  target_compile_options(${name} PRIVATE -O0)
  quillmark_pch(${name} test)
  if(QUILLMARK_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUILLMARK_UNITY_TESTS_BATCH})
  endif()
  target_compile_definitions(${name} PRIVATE QUILLMARK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QUILLMARK_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS ${ARG_LABEL})
endfunction()

function(quillmark_gcc12_without option folder)
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
          AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13))
    return()
  endif()
  set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
  if(NOT EXISTS ${dir}/CMakeLists.txt)
    return()
  endif()
  set(files ${ARGN})
  list(TRANSFORM files PREPEND ${dir}/)
  set_property(SOURCE ${files} DIRECTORY ${dir} APPEND PROPERTY COMPILE_OPTIONS ${option})
endfunction()

function(quillmark_gcc12_no_restrict folder)
  quillmark_gcc12_without(-Wno-restrict ${folder} ${ARGN})
endfunction()

function(quillmark_gcc12_no_maybe_uninitialized folder)
  quillmark_gcc12_without(-Wno-maybe-uninitialized ${folder} ${ARGN})
endfunction()

function(quillmark_no_unity folder)
  set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
  if(NOT EXISTS ${dir}/CMakeLists.txt)
    return()
  endif()
  set(files ${ARGN})
  list(TRANSFORM files PREPEND ${dir}/)
  set_property(SOURCE ${files} DIRECTORY ${dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(quillmark_fuzz_instrument name)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
endfunction()

function(quillmark_fuzz_target name)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

include(GoogleTest)
