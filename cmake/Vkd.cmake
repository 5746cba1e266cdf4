# Shared flags and the helpers every folder uses to declare its targets.

# Warnings and definitions of every target, production and test alike.
add_library(vkd_warnings INTERFACE)
target_compile_options(vkd_warnings INTERFACE
  -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(vkd_warnings INTERFACE
  QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER QT_DEPRECATED_WARNINGS)
if(VKD_WERROR)
  target_compile_options(vkd_warnings INTERFACE -Werror)
endif()

# The program's own code.
add_library(vkd_flags INTERFACE)
target_link_libraries(vkd_flags INTERFACE vkd_warnings)
if(VKD_SANITIZE)
  # -O1 with line tables: the reports keep every function, file and line of a stack, for a fraction of the
  # compile and link time of -O2 with full debug information.
  target_compile_options(vkd_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -O1 -g1)
  target_link_options(vkd_flags INTERFACE -fsanitize=address,undefined)
elseif(NOT VKD_DEBUG_INFO)
  target_compile_options(vkd_flags INTERFACE -g0)
endif()

# Test code (test sources and test support): the code under test keeps the build's optimisation and, in the
# sanitizer build, its instrumentation; the tests themselves, mostly GoogleTest macro bodies that run once,
# compile at -O0 and uninstrumented. That halves their compile time, and takes two thirds off it in the
# sanitizer build, where they were half of all the compiling. The executables still link the sanitizer runtime.
add_library(vkd_test_flags INTERFACE)
target_link_libraries(vkd_test_flags INTERFACE vkd_warnings)
target_compile_options(vkd_test_flags INTERFACE -O0)
if(VKD_SANITIZE)
  target_compile_options(vkd_test_flags INTERFACE -fno-omit-frame-pointer -g1)
  target_link_options(vkd_test_flags INTERFACE -fsanitize=address,undefined)
elseif(NOT VKD_DEBUG_INFO)
  target_compile_options(vkd_test_flags INTERFACE -g0)
endif()

# gold links the executables several times faster than the default linker, with the same result; GNU ar
# already writes the symbol index of a static library, so the separate ranlib run is left out.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=gold VKD_HAVE_GOLD)
  if(VKD_HAVE_GOLD)
    target_link_options(vkd_flags INTERFACE -fuse-ld=gold)
    target_link_options(vkd_test_flags INTERFACE -fuse-ld=gold)
  endif()
  set(CMAKE_CXX_ARCHIVE_FINISH "")
endif()

# The sanitizer job (./vkd.sh sanitize) builds this target and runs the tests labelled `sanitize`: the tests
# of code that reads outside input and the fuzz corpus replay. A test folder joins with vkd_add_test(... SANITIZE).
add_custom_target(vkd_sanitize_tests)
set(VKD_SANITIZE_LABEL sanitize)
set(VKD_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/test_suites.cmake)
# Every test requires this fixture, whose setup and cleanup (tests/common) look at the user's own settings
# before the first test and after the last: a test run must leave them as they were.
set(VKD_USER_SETTINGS_FIXTURE vkd_user_settings)

if(VKD_FUZZ)
  # Coverage for libFuzzer in our own code; the fuzz executables add the fuzzer's main.
  target_compile_options(vkd_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Qt headers that nearly every translation unit pulls in, precompiled once per kind of target (core, widgets,
# tests) and shared by every target of that kind: a precompiled header of its own for each of some sixty targets
# cost more CPU time than compiling whole folders. GCC takes a shared one because these headers use none of
# the macros in which the targets differ (QT_NETWORK_LIB and the like); clang (the fuzz build) checks every
# command-line macro, so there each target precompiles its own.
set(VKD_PCH_CORE <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList>
  <QtCore/QVector> <QtCore/QMap> <QtCore/QHash> <QtCore/QDataStream> <QtCore/QDebug>
  <vector> <string> <map> <memory> <cstdint>)
set(VKD_PCH_WIDGETS ${VKD_PCH_CORE} <QtWidgets/QWidget> <QtWidgets/QDialog>)
set(VKD_PCH_TEST ${VKD_PCH_WIDGETS} <gtest/gtest.h>)
set(VKD_PCH_SHARED OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VKD_PCH_SHARED ON)
  foreach(kind IN ITEMS CORE WIDGETS TEST)
    string(TOLOWER ${kind} lower)
    add_library(vkd_pch_${lower} OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
    target_precompile_headers(vkd_pch_${lower} PRIVATE ${VKD_PCH_${kind}})
  endforeach()
  target_link_libraries(vkd_pch_core PRIVATE Qt5::Core vkd_flags)
  target_link_libraries(vkd_pch_widgets PRIVATE Qt5::Widgets vkd_flags)
  target_link_libraries(vkd_pch_test PRIVATE Qt5::Widgets GTest::gtest vkd_test_flags)
  # The anchor is an empty file: nothing to moc.
  set_target_properties(vkd_pch_core vkd_pch_widgets vkd_pch_test PROPERTIES AUTOMOC OFF AUTOUIC OFF)
endif()

# vkd_use_pch(<target> CORE|WIDGETS|TEST): the precompiled headers of that kind for <target>.
function(vkd_use_pch target kind)
  if(VKD_PCH_SHARED)
    string(TOLOWER ${kind} lower)
    target_precompile_headers(${target} REUSE_FROM vkd_pch_${lower})
  else()
    target_precompile_headers(${target} PRIVATE ${VKD_PCH_${kind}})
  endif()
endfunction()

# vkd_autogen_as_needed(<target>): moc and uic run only for a target that needs them. With AUTOMOC on, a target
# pays an autogen step and a mocs_compilation.cpp that loads the whole precompiled header even when there is
# nothing to moc. Decided at configure time from the target's files (and the headers beside each source, which
# AUTOMOC scans too): a class that gains Q_OBJECT in a target without one needs a new cmake run (the link
# otherwise fails with "undefined reference to vtable").
function(vkd_autogen_as_needed target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files)
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(cpp|h|hpp)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${dir}/${src})
    endif()
    list(APPEND files ${src})
    if(src MATCHES "\\.cpp$")
      string(REGEX REPLACE "\\.cpp$" "" base ${src})
      foreach(header IN ITEMS ${base}.h ${base}_p.h ${base}.hpp)
        if(EXISTS ${header})
          list(APPEND files ${header})
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(moc OFF)
  set(uic OFF)
  foreach(f IN LISTS files)
    file(STRINGS ${f} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#[ \t]*include[ \t]*[<\"](ui_|moc_|[^>\"]*\\.moc)")
    foreach(hit IN LISTS hits)
      if(hit MATCHES "Q_OBJECT|Q_GADGET|Q_NAMESPACE|moc")
        set(moc ON)
      endif()
      if(hit MATCHES "[<\"]ui_")
        set(uic ON)
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${moc} AUTOUIC ${uic})
endfunction()

# vkd_lean_target(<target>): what every library and executable of the program (not the tests) builds with:
# moc and uic only where needed and, with VKD_UNITY, a unity build. A unity batch is one translation unit, so
# the file-local names of a target's sources must differ (see the note on VKD_UNITY); a file that cannot
# join says why and sets SKIP_UNITY_BUILD_INCLUSION.
function(vkd_lean_target target)
  vkd_autogen_as_needed(${target})
  if(VKD_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VKD_UNITY_BATCH_SIZE})
  endif()
endfunction()

# vkd_add_library(<name> SOURCES ... [LIBS ...] [WIDGETS])
# A static library of one folder; its folder is its public include directory.
function(vkd_add_library name)
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE vkd_flags)
  if(A_WIDGETS)
    vkd_use_pch(${name} WIDGETS)
  else()
    vkd_use_pch(${name} CORE)
  endif()
  vkd_lean_target(${name})
endfunction()

# vkd_lean_test_target(<target>): how test executables and test support build: the tests' precompiled headers,
# moc and uic only where needed, and with VKD_UNITY the whole target as one unit. Each test source repeated the
# Qt, GoogleTest and project headers, and a third of the CPU time of the whole test build went on that;
# file-local helpers of one test folder therefore need distinct names.
function(vkd_lean_test_target target)
  vkd_use_pch(${target} TEST)
  vkd_autogen_as_needed(${target})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${VKD_UNITY} UNITY_BUILD_BATCH_SIZE 0)
endfunction()

# vkd_add_test(<name> SOURCES ... [LIBS ...] [SANITIZE])
# One GoogleTest executable per folder, with the Qt-aware main (a QApplication on the offscreen platform).
# Each test writes its files below test-output/ in the build tree. SANITIZE: the folder reads outside input,
# so its tests also run in the sanitizer job.
function(vkd_add_test name)
  cmake_parse_arguments(A "SANITIZE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vkd_testmain vkd_test_flags)
  vkd_lean_test_target(${name})
  set(label "")
  if(A_SANITIZE)
    add_dependencies(vkd_sanitize_tests ${name})
    set(label ${VKD_SANITIZE_LABEL})
  endif()
  # One CTest test per suite (cmake/test_suites.cmake), listed when CTest starts and the executable changed.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(VKD_TEST_EXE [==[$<TARGET_FILE:${name}>]==])
set(VKD_TEST_NAME [==[${name}]==])
set(VKD_TEST_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake]==])
set(VKD_TEST_LABELS [==[${label}]==])
set(VKD_TEST_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(VKD_TEST_INCLUDE [==[${include_file}]==])
set(VKD_TEST_FIXTURES [==[${VKD_USER_SETTINGS_FIXTURE}]==])
include([==[${VKD_TEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# vkd_add_bench(<name> SOURCES ... [LIBS ...]): built by CI, never run by it.
function(vkd_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark vkd_flags)
  vkd_lean_target(${name})
endfunction()
