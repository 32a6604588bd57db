# Build helpers shared by every deliverable.

include_guard(GLOBAL)

set(VL_WARNINGS -Wall -Wextra)

# Debug information of the optimised build with debug information (the
# default build type): "lines" (line tables and function names, inlined calls
# included: what backtraces, sanitizer reports and profilers read), "full"
# (types and local variables as well, for stepping through in a debugger) or
# "none". Full information costs about a third of the build's compiling; the
# Debug build type always has it.
set(VL_DEBUG_INFO lines CACHE STRING "Debug information of RelWithDebInfo: lines, full or none")
set_property(CACHE VL_DEBUG_INFO PROPERTY STRINGS lines full none)
if(VL_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
elseif(VL_DEBUG_INFO STREQUAL "none")
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-g0>)
elseif(NOT VL_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "VL_DEBUG_INFO is lines, full or none, not ${VL_DEBUG_INFO}")
endif()

if(VL_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
elseif(VL_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
elseif(VL_SANITIZE STREQUAL "undefined")
  # float-cast-overflow is not part of "undefined" in this compiler; a pixel
  # or size computed as a float and stored in an integer is where it bites.
  add_compile_options(-fsanitize=undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=undefined,float-cast-overflow)
endif()

# Instrumented programs run several times slower: in a sanitizer tree every
# test's time limit (its TIMEOUT property, there only to end a hang) is
# multiplied by VL_TEST_TIMEOUT_SCALE, which ctest's --timeout cannot do (it
# only sets the limit of tests that have none). 1 in every other tree.
# The address sanitizer's tree takes as long as the thread sanitizer's: its
# longest programs (the tools' tests and gallery) ran past four times their
# limit on a loaded machine while still progressing.
if(VL_SANITIZE STREQUAL "thread" OR VL_SANITIZE STREQUAL "address")
  set(_vl_timeout_scale 8)
elseif(VL_SANITIZE)
  set(_vl_timeout_scale 4)
else()
  set(_vl_timeout_scale 1)
endif()
set(VL_TEST_TIMEOUT_SCALE ${_vl_timeout_scale} CACHE STRING
  "Factor (a whole number) on every test's TIMEOUT; more than 1 in sanitizer trees")
if(NOT VL_TEST_TIMEOUT_SCALE MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "VL_TEST_TIMEOUT_SCALE must be a whole number of at least 1, not '${VL_TEST_TIMEOUT_SCALE}'")
endif()

# Multiplies the TIMEOUT of every test of the calling directory once the
# directory is read to its end, whichever command set it (the helpers below
# or the directory's own set_tests_properties). Called by the helpers that
# add tests; once per directory.
function(vl_scale_test_timeouts_of_directory)
  if(VL_TEST_TIMEOUT_SCALE EQUAL 1)
    return()
  endif()
  get_property(scheduled DIRECTORY PROPERTY VL_TEST_TIMEOUTS_SCALED)
  if(scheduled)
    return()
  endif()
  set_property(DIRECTORY PROPERTY VL_TEST_TIMEOUTS_SCALED ON)
  cmake_language(DEFER CALL _vl_scale_test_timeouts)
endfunction()

function(_vl_scale_test_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(timeout)
      math(EXPR timeout "${timeout} * ${VL_TEST_TIMEOUT_SCALE}")
      set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
    endif()
  endforeach()
endfunction()

function(vl_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# The test programs compile their own sources with less optimisation: what
# they test is the libraries, built as they ship; their own sources are long
# test bodies of checks, over which the full optimiser spends more than half
# as long again (-O2 against -O1) for no gain. Their precompiled-header host
# compiles alike.
set(VL_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)

# Precompiled headers: the Qt, standard library and (for the test
# programs) GoogleTest headers nearly every source reads, the same set for
# every target of a kind.
set(VL_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList>
  <QtCore/QVector> <QtCore/QMap> <QtCore/QHash> <QtCore/QVariant>
  <QtCore/QByteArray> <QtCore/QRect> <QtCore/QDebug>
  <QtCore/QCoreApplication> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
  <QtCore/QPointer> <QtCore/QSettings> <QtCore/QTimer>
  <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap>
  <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QPushButton>
  <QtWidgets/QApplication> <QtWidgets/QBoxLayout>
  <vector> <memory> <functional> <algorithm> <atomic> <mutex>)
# Not <QtTest/QTest>: what it includes depends on the Qt modules a program
# links (Network among them), so one header could not serve every program.
set(VL_PCH_TEST_HEADERS ${VL_PCH_HEADERS}
  <QtTest/QSignalSpy> <gtest/gtest.h> <gmock/gmock.h>)

# Three hosts compile the precompiled headers once for the whole build: one
# for libraries and plug-ins (position-independent code), one for programs
# (position-independent executables), one for the test programs (which add
# GoogleTest and Qt's test module); every other target reuses its host's.
# A precompiled header per target cost several seconds of compiling and about
# 150 MB of disk each. The headers' meaning does not depend on the per-target
# definitions (Qt's module markers, test paths), which they never mention.
# A precompiled header is only taken by a source that defines at least the
# macros its host defined, so the two general hosts see the Gui and Widgets
# headers through their folders alone, without those modules' markers: a
# library of Qt Core alone takes them too.
if(VL_PCH)
  set(_vl_pch_qt_dirs
    $<TARGET_PROPERTY:Qt5::Gui,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt5::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  add_library(vl_pch_lib OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/VLPchHost.cpp)
  target_link_libraries(vl_pch_lib PRIVATE Qt5::Core)
  target_include_directories(vl_pch_lib SYSTEM PRIVATE ${_vl_pch_qt_dirs})
  target_compile_options(vl_pch_lib PRIVATE ${VL_WARNINGS})
  target_precompile_headers(vl_pch_lib PRIVATE ${VL_PCH_HEADERS})
  add_executable(vl_pch_exe ${CMAKE_CURRENT_LIST_DIR}/pch/VLPchMain.cpp)
  target_link_libraries(vl_pch_exe PRIVATE Qt5::Core)
  target_include_directories(vl_pch_exe SYSTEM PRIVATE ${_vl_pch_qt_dirs})
  target_compile_options(vl_pch_exe PRIVATE ${VL_WARNINGS})
  target_precompile_headers(vl_pch_exe PRIVATE ${VL_PCH_HEADERS})
  if(VL_BUILD_TESTS)
    add_executable(vl_pch_test ${CMAKE_CURRENT_LIST_DIR}/pch/VLPchMain.cpp)
    target_link_libraries(vl_pch_test PRIVATE GTest::gtest GTest::gmock Qt5::Test Qt5::Widgets)
    target_compile_options(vl_pch_test PRIVATE ${VL_WARNINGS} ${VL_TEST_COMPILE_OPTIONS})
    target_precompile_headers(vl_pch_test PRIVATE ${VL_PCH_TEST_HEADERS})
  endif()
endif()

# Unity builds: each target compiles its sources in batches of
# VL_UNITY_BATCH files included into one generated source, so the headers
# they share are read once per batch instead of once per file. Names of one
# source's anonymous namespace or static helpers therefore meet those of the
# other sources of its batch: a helper two sources need lives once in a
# private header, and a source that must stay alone says so with
# SKIP_UNITY_BUILD_INCLUSION (a source with its own compile options or
# definitions is always compiled alone). -DVL_UNITY=OFF compiles every source
# by itself, as when a batch hides which file an error comes from.
# vl_target_common(target [TEST]): TEST for a GoogleTest program.
function(vl_target_common target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${VL_WARNINGS} -Winvalid-pch)
  if(ARG_TEST)
    target_compile_options(${target} PRIVATE ${VL_TEST_COMPILE_OPTIONS})
  endif()
  if(VL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VL_UNITY_BATCH})
    # Inside a batch every source is an included file, for which this
    # compiler warns of a class whose member has a type of the source's own
    # anonymous namespace, as if the class sat in a shared header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(VL_PCH)
    get_target_property(type ${target} TYPE)
    if(ARG_TEST)
      target_precompile_headers(${target} REUSE_FROM vl_pch_test)
    elseif(type STREQUAL "EXECUTABLE")
      target_precompile_headers(${target} REUSE_FROM vl_pch_exe)
    else()
      target_precompile_headers(${target} REUSE_FROM vl_pch_lib)
    endif()
  endif()
endfunction()

# The moc step of a Ninja build re-runs only when a header it has already
# read changes, so a header added to a library later (found by the source
# glob) would never be read and its class would miss its meta-object code.
# A generated header that lists the library's headers (and holds an empty
# meta-object namespace, so that moc reads it) changes whenever the list
# does, and moc then runs again over all of them.
function(vl_moc_sees_new_headers target sources)
  set(headers ${sources})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  list(SORT headers)
  string(REPLACE ";" "\n// " listing "${headers}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_header_list.h)
  string(MAKE_C_IDENTIFIER "VLHeaderList_${target}" ns)
  file(CONFIGURE OUTPUT ${file} CONTENT
    "#pragma once\n// Headers of ${target}:\n// ${listing}\n#include <QtCore/qobjectdefs.h>\nnamespace ${ns} {\nQ_NAMESPACE\n}\n")
  target_sources(${target} PRIVATE ${file})
endfunction()

# vl_add_library(name [STATIC] [QT_PLUGIN]
#                [SOURCES ...] [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# A deliverable library laid out as include/ (public), src/ and src/private/.
# Sources default to every .cpp/.h/.qrc under src/ and include/.
function(vl_add_library name)
  cmake_parse_arguments(ARG "STATIC;QT_PLUGIN" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/src/*.qrc ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
  endif()
  # A library whose first code has not landed yet is not created.
  if(NOT ARG_SOURCES)
    return()
  endif()
  if(ARG_STATIC)
    add_library(${name} STATIC ${ARG_SOURCES})
  elseif(ARG_QT_PLUGIN)
    add_library(${name} MODULE ${ARG_SOURCES})
  else()
    add_library(${name} SHARED ${ARG_SOURCES})
  endif()
  vl_moc_sees_new_headers(${name} "${ARG_SOURCES}")
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/src/private)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  vl_target_common(${name})
endfunction()

# Under the thread sanitizer a test program, or a program a test starts,
# tells it how the system's uninstrumented Qt orders threads (locks, pool,
# futures, posted events; tests/support/VLTsanQtLocks.cpp), and exports the
# hooks so that every library it loads finds them.
function(vl_sanitizer_hooks target)
  if(VL_SANITIZE STREQUAL "thread")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/VLTsanQtLocks.cpp)
    # Alone, so that its file-local names never meet a test's in a batch.
    set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/VLTsanQtLocks.cpp TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endfunction()

# vl_add_test(name SOURCES ... LINKS ... [QT_GUI])
# One GoogleTest executable per library, run by ctest as one test with the
# offscreen platform so widget tests need no display.
function(vl_add_test name)
  if(NOT VL_BUILD_TESTS)
    return()
  endif()
  # Also the directory's further tests (other runs of this program, scripts).
  vl_scale_test_timeouts_of_directory()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.qrc)
  endif()
  # Skip tests of a library that has no code yet (the first link names it).
  list(GET ARG_LINKS 0 under_test)
  if(NOT ARG_SOURCES OR NOT TARGET ${under_test})
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  vl_sanitizer_hooks(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} vl_test_main GTest::gtest GTest::gmock Qt5::Test)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
    ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/src/private)
  vl_target_common(${name} TEST)
  # Each test executable gets a temporary folder of its own: the test
  # programs run in parallel, and page files or other temporary files of one
  # must not be seen by another.
  set(test_tmp ${CMAKE_BINARY_DIR}/test-tmp/${name})
  file(MAKE_DIRECTORY ${test_tmp})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TMPDIR=${test_tmp};VL_TEST_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR};${ARG_ENVIRONMENT}"
    TIMEOUT 600)
endfunction()

# vl_add_test_order(name PROGRAM program SEED seed TESTS test...)
# A ctest entry that runs the tests named, in that order, in one process of
# the test program (a shuffle of exactly those tests, the seed named tried
# first and others after it until one gives that order): an order of tests
# that once failed stays a case of its own. The program's environment, and a
# temporary folder of the entry's own.
function(vl_add_test_order name)
  cmake_parse_arguments(ARG "" "PROGRAM;SEED" "TESTS" ${ARGN})
  if(NOT TARGET ${ARG_PROGRAM})
    return()
  endif()
  vl_scale_test_timeouts_of_directory()
  set(test_tmp ${CMAKE_BINARY_DIR}/test-tmp/${name})
  file(MAKE_DIRECTORY ${test_tmp})
  add_test(NAME ${name} COMMAND sh ${CMAKE_SOURCE_DIR}/tests/support/run_in_order.sh
    $<TARGET_FILE:${ARG_PROGRAM}> ${ARG_SEED} ${ARG_TESTS})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TMPDIR=${test_tmp};VL_TEST_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()

# vl_add_gallery(name SOURCES ... LINKS ... [REGISTERED])
# A screenshot gallery program (built with the tests) over the shared gallery
# support, run by ctest under a virtual X server when xvfb-run exists; its
# pictures land in gallery/<name> of the build tree. REGISTERED: the sources
# register their entries and the shared main() runs them.
function(vl_add_gallery name)
  if(NOT VL_BUILD_TESTS OR NOT TARGET vl_gallery)
    return()
  endif()
  cmake_parse_arguments(ARG "REGISTERED" "" "SOURCES;LINKS" ${ARGN})
  if(ARG_REGISTERED)
    list(APPEND ARG_SOURCES ${CMAKE_SOURCE_DIR}/tests/gallery/VLGalleryMain.cpp)
  endif()
  add_executable(${name}_gallery ${ARG_SOURCES})
  target_link_libraries(${name}_gallery PRIVATE ${ARG_LINKS} vl_gallery)
  vl_target_common(${name}_gallery)
  find_program(VL_XVFB_RUN xvfb-run)
  if(VL_XVFB_RUN)
    add_test(NAME ${name}_gallery
      COMMAND ${VL_XVFB_RUN} -a -s "-screen 0 1600x1200x24"
              $<TARGET_FILE:${name}_gallery> ${CMAKE_BINARY_DIR}/gallery/${name})
    set_tests_properties(${name}_gallery PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/${name}_gallery" TIMEOUT 300)
    vl_scale_test_timeouts_of_directory()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-tmp/${name}_gallery)
  endif()
endfunction()

# A libFuzzer target (the fuzz configuration only: clang, -DVL_BUILD_FUZZ=ON;
# scripts/fuzz.sh configures, builds and runs it over the seeds in the
# library's fuzz/corpus/<name>). Not part of the normal build or of ctest.
function(vl_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;INCLUDES" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (libFuzzer)")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${VL_WARNINGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
