# Shared flags and the helpers every folder uses to declare its targets.

add_library(vkd_flags INTERFACE)
target_compile_options(vkd_flags INTERFACE
  -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(vkd_flags INTERFACE
  QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER QT_DEPRECATED_WARNINGS)
if(VKD_WERROR)
  target_compile_options(vkd_flags INTERFACE -Werror)
endif()
if(VKD_SANITIZE)
  target_compile_options(vkd_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(vkd_flags INTERFACE -fsanitize=address,undefined)
endif()

# The sanitizer job (./vkd.sh sanitize) builds this target and runs the tests labelled `sanitize`: the tests
# of code that reads outside input and the fuzz corpus replay. A test folder joins with vkd_add_test(... SANITIZE).
add_custom_target(vkd_sanitize_tests)
set(VKD_SANITIZE_LABEL sanitize)

if(VKD_FUZZ)
  # Coverage for libFuzzer in our own code; the fuzz executables add the fuzzer's main.
  target_compile_options(vkd_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Qt headers that nearly every translation unit pulls in; precompiled once per target.
set(VKD_PCH_CORE <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList>
  <QtCore/QVector> <QtCore/QMap> <QtCore/QHash> <QtCore/QDataStream> <QtCore/QDebug>
  <vector> <string> <map> <memory> <cstdint>)
set(VKD_PCH_WIDGETS ${VKD_PCH_CORE} <QtWidgets/QWidget> <QtWidgets/QDialog>)

# vkd_add_library(<name> SOURCES ... [LIBS ...] [WIDGETS])
# A static library of one folder; its folder is its public include directory.
function(vkd_add_library name)
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE vkd_flags)
  if(A_WIDGETS)
    target_precompile_headers(${name} PRIVATE ${VKD_PCH_WIDGETS})
  else()
    target_precompile_headers(${name} PRIVATE ${VKD_PCH_CORE})
  endif()
endfunction()

# vkd_add_test(<name> SOURCES ... [LIBS ...] [SANITIZE])
# One GoogleTest executable per folder, with the Qt-aware main (a QApplication on the offscreen platform).
# Each test writes its files below test-output/ in the build tree. SANITIZE: the folder reads outside input,
# so its tests also run in the sanitizer job.
function(vkd_add_test name)
  cmake_parse_arguments(A "SANITIZE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} vkd_testmain vkd_flags)
  target_precompile_headers(${name} PRIVATE ${VKD_PCH_WIDGETS} <gtest/gtest.h>)
  set(labels)
  if(A_SANITIZE)
    add_dependencies(vkd_sanitize_tests ${name})
    set(labels LABELS ${VKD_SANITIZE_LABEL})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # Listing the tests starts Qt; under the sanitizers on a busy machine that takes longer than the 5 s default.
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${labels})
endfunction()

# vkd_add_bench(<name> SOURCES ... [LIBS ...]): built by CI, never run by it.
function(vkd_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark vkd_flags)
endfunction()
