# Helpers shared by every subsystem's CMakeLists.txt.

# A subsystem that several deliverables share: a static, position-independent library
# whose objects are linked into each deliverable (each keeps its own globals).
function(halvory_static_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY HALVORY_TARGETS ${name})
endfunction()

# A deliverable: a shared library named after it, built into the install folder.
# Hidden visibility; exports are marked explicitly (HALVORY_EXPORT).
function(halvory_deliverable name)
  add_library(${name} SHARED ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_property(GLOBAL APPEND PROPERTY HALVORY_TARGETS ${name})
endfunction()

# An ActiveX control: a deliverable whose file is "lib<name>.ocx.so", the form of "<name>.ocx",
# so that it never shares its file with a library "<name>.dll".
function(halvory_control name)
  halvory_deliverable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}.ocx)
endfunction()

# A check that a static library stands on the libraries it links alone: a shared object of all
# its members, linked with --no-undefined against its own dependencies, fails to build when a
# member calls into a library above it. Built with the tests.
function(halvory_layer_check library)
  if(NOT HALVORY_BUILD_TESTS)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/checks/${library}_alone.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Nothing of its own: the library's members are linked in whole.\n")
  add_library(${library}_alone SHARED ${source})
  set_target_properties(${library}_alone PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/checks)
  target_link_libraries(${library}_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  # The platform asks every file that links it to export its process-wide state; a library
  # that needs none of it still takes it in, so that the export has its symbol.
  target_link_options(${library}_alone PRIVATE -Wl,--no-undefined LINKER:--undefined=halvory_platform_shared_v1)
endfunction()

# One test executable per subsystem. CTest runs it whole, one process for all its tests, or in
# SHARDS parts that run side by side: GoogleTest's sharding gives part i every SHARDS-th test
# from the i-th on. A failure names its test in the part's output, and each part writes its
# results to <build>/testresults/<test>.xml, which scripts/test-cost reads. COST (seconds,
# roughly, of one part) lets CTest start the longest parts first on a fresh build that has no
# timings of its own yet.
function(halvory_test name)
  if(NOT HALVORY_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "SHARDS;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  if(NOT T_COST)
    set(T_COST 1)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_property(GLOBAL APPEND PROPERTY HALVORY_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY HALVORY_TEST_TARGETS ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  _halvory_test_options(${name})
  target_compile_definitions(${name} PRIVATE
    HALVORY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HALVORY_BINARY_DIR="${CMAKE_BINARY_DIR}"
    HALVORY_INSTALL_DIR="${HALVORY_INSTALL_DIR}"
    HALVORY_LANGUAGE_DIR="${HALVORY_LANGUAGE_DIR}")
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    if(T_SHARDS EQUAL 1)
      set(test ${name})
    else()
      set(test ${name}-${index})
    endif()
    add_test(NAME ${test}
      COMMAND ${name} --gtest_also_run_disabled_tests
              --gtest_output=xml:${CMAKE_BINARY_DIR}/testresults/${test}.xml
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${test} PROPERTIES
      COST ${T_COST}
      LABELS ${name}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index};${HALVORY_TEST_ENVIRONMENT};HALVORY_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp;HALVORY_REGISTRY=${CMAKE_BINARY_DIR}/testtmp/${test}-registry.sqlite")
  endforeach()
endfunction()

# How the test programs' own sources are compiled.
function(_halvory_test_options target)
  if(HALVORY_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    # The code under test keeps every check. The tests' own sources are compiled unoptimised and
    # without the undefined-behaviour checks of dynamic types, null and alignment, which cost
    # GoogleTest's templates most of their compile time (about 40 % of a test batch); ASan and
    # the remaining checks stay on, and a null pointer is still caught by ASan. ASan does not
    # poison the tests' own locals between their scopes (a fifth of a test batch's compile time
    # is that poisoning in the many small frames GoogleTest's macros make); the locals of the
    # code under test still are, and heap and stack overflows and uses after free are caught
    # everywhere. The tests' own memory accesses are checked by calls into ASan's runtime rather
    # than by checks written out inline at each: the same checks, less code to compile (about a
    # tenth of a test batch); the code under test keeps its inline checks.
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=vptr,null,alignment
      -fno-sanitize-address-use-after-scope
      $<$<COMPILE_LANG_AND_ID:CXX,GNU>:--param=asan-instrumentation-with-call-threshold=0>)
  endif()
endfunction()

# The headers nearly every test batch parses: GoogleTest, the standard library and, for the test
# programs that build geometry, the OCCT headers most of them use. They are precompiled once for
# all test programs (one header for those without OCCT, one for those with it) instead of being
# parsed in each batch.
set(HALVORY_TEST_HEADERS
  <gtest/gtest.h>
  <algorithm> <array> <cmath> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional>
  <limits> <map> <memory> <set> <sstream> <string> <vector>)
set(HALVORY_TEST_OCCT_HEADERS
  <BRepAdaptor_Surface.hxx> <BRepAlgoAPI_Cut.hxx> <BRepAlgoAPI_Fuse.hxx> <BRepBndLib.hxx>
  <BRepBuilderAPI_MakeEdge.hxx> <BRepBuilderAPI_MakeFace.hxx> <BRepBuilderAPI_MakePolygon.hxx>
  <BRepBuilderAPI_MakeWire.hxx> <BRepBuilderAPI_Transform.hxx> <BRepExtrema_DistShapeShape.hxx>
  <BRepFilletAPI_MakeFillet.hxx> <BRepGProp.hxx> <BRepPrimAPI_MakeBox.hxx>
  <BRepPrimAPI_MakeCylinder.hxx> <BRepPrimAPI_MakePrism.hxx> <BRepPrimAPI_MakeSphere.hxx>
  <BRepTools.hxx> <BRep_Builder.hxx> <BRep_Tool.hxx> <Bnd_Box.hxx> <GProp_GProps.hxx>
  <Geom_BSplineSurface.hxx> <TColStd_Array1OfInteger.hxx> <TColStd_Array1OfReal.hxx>
  <TColgp_Array2OfPnt.hxx> <TopExp.hxx> <TopExp_Explorer.hxx> <TopoDS.hxx> <TopoDS_Compound.hxx>
  <gp_Ax2.hxx> <gp_Circ.hxx> <gp_Pln.hxx>)

# The precompiled test headers: each is built in a target of its own that compiles nothing else
# and links nothing, with the same options as the test programs, so that a test program's batches
# wait for nothing but the header.
function(_halvory_test_headers)
  get_property(tests GLOBAL PROPERTY HALVORY_TEST_TARGETS)
  foreach(test IN LISTS tests)
    get_target_property(occt ${test} HALVORY_OCCT)
    if(occt)
      # The shared header is built with OCCT's definitions, which a test program has only when
      # it takes OCCT in the folder that makes it.
      get_target_property(made ${test} SOURCE_DIR)
      get_target_property(taken ${test} HALVORY_OCCT_DIR)
      if(NOT made STREQUAL taken)
        message(FATAL_ERROR "${test} takes OCCT in ${taken}, not in ${made} where it is made: "
                            "call halvory_use_occt(${test}) in ${made}")
      endif()
      set(owner halvory_test_headers_occt)
    else()
      set(owner halvory_test_headers)
      set(occt OFF)
    endif()
    if(NOT TARGET ${owner})
      set(HALVORY_TEST_HEADER_TARGET ${owner})
      set(HALVORY_TEST_HEADER_OCCT ${occt})
      add_subdirectory(${PROJECT_SOURCE_DIR}/cmake/testheaders ${CMAKE_BINARY_DIR}/testheaders/${owner})
    endif()
    target_precompile_headers(${test} REUSE_FROM ${owner})
  endforeach()
endfunction()

function(_halvory_test_header_target owner occt)
  set(source ${CMAKE_BINARY_DIR}/checks/${owner}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Nothing of its own: the target builds the precompiled headers.\n")
  add_library(${owner} OBJECT ${source})
  # Compiled as the test executables are: position-independent for an executable.
  set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${owner} PRIVATE -fPIE)
  _halvory_test_options(${owner})
  target_link_libraries(${owner} PRIVATE GTest::gtest GTest::gmock)
  set(headers ${HALVORY_TEST_HEADERS})
  if(occt)
    halvory_use_occt(${owner})
    list(APPEND headers ${HALVORY_TEST_OCCT_HEADERS})
  endif()
  target_precompile_headers(${owner} PRIVATE ${headers})
endfunction()

# The standard library headers that most sources of the libraries and deliverables use,
# precompiled once for all of them (in halvory_library_headers, compiled as they are) instead of
# being parsed in each of their batches. The host's geometry library, which takes OCCT itself,
# parses its own. OCCT's package sets its definitions on the whole folder that finds it, so other
# libraries of a folder where a test program takes OCCT carry them too; they still take this
# header, which the standard library headers do not read those definitions for.
set(HALVORY_LIBRARY_HEADERS
  <algorithm> <array> <atomic> <cctype> <climits> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <limits> <list> <map> <memory> <mutex> <optional> <set>
  <sstream> <string> <string_view> <type_traits> <unordered_map> <unordered_set> <utility>
  <vector>)

function(_halvory_library_headers)
  get_property(targets GLOBAL PROPERTY HALVORY_TARGETS)
  get_property(tests GLOBAL PROPERTY HALVORY_TEST_TARGETS)
  set(owner halvory_library_headers)
  foreach(target IN LISTS targets)
    get_target_property(occt ${target} HALVORY_OCCT)
    if(target IN_LIST tests OR occt)
      continue()
    endif()
    if(NOT TARGET ${owner})
      set(source ${CMAKE_BINARY_DIR}/checks/${owner}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "// Nothing of its own: the target builds the precompiled headers.\n")
      add_library(${owner} OBJECT ${source})
      target_precompile_headers(${owner} PRIVATE ${HALVORY_LIBRARY_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
endfunction()

# OCCT, for the few targets allowed to see it (platform/host and tests that build geometry).
function(halvory_use_occt target)
  set_property(TARGET ${target} PROPERTY HALVORY_OCCT ON)
  # OCCT's package sets its definitions on the folder that finds it: the folder that takes it.
  set_property(TARGET ${target} PROPERTY HALVORY_OCCT_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  find_package(OpenCASCADE REQUIRED CONFIG)
  target_include_directories(${target} SYSTEM PRIVATE ${OpenCASCADE_INCLUDE_DIR})
  target_link_libraries(${target} PRIVATE
    TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKPrim
    TKBO TKBool TKShHealing TKMesh TKFillet TKOffset TKFeat
    TKXSBase TKSTEP TKSTEPBase TKSTEPAttr TKSTEP209 TKIGES TKSTL)
endfunction()

# Called once all folders are in: for every library, deliverable and test program made by the
# functions above, moves path definitions into a header and compiles the sources in unity
# batches. Each batch is a generated file that includes its sources by paths relative to itself, so
# that the compile commands and the preprocessed text are the same in every checkout and
# ccache serves a fresh clone from the cache of another (CMake's own unity files name the
# sources by absolute path). A source that cannot share a batch carries the source property
# HALVORY_NO_UNITY and is compiled alone.
function(halvory_finish_targets)
  _halvory_test_headers()
  _halvory_library_headers()
  get_property(targets GLOBAL PROPERTY HALVORY_TARGETS)
  foreach(target IN LISTS targets)
    _halvory_paths_header(${target} paths)
    if(NOT HALVORY_UNITY_BUILD)
      if(paths)
        target_compile_options(${target} PRIVATE "SHELL:-include ${paths}")
      endif()
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(unity_dir ${CMAKE_BINARY_DIR}/unity/${target})
    set(members "")
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      if(source MATCHES "\\.cpp$")
        get_source_file_property(alone ${path} TARGET_DIRECTORY ${target} HALVORY_NO_UNITY)
      elseif(source MATCHES "\\.(c|cc|cxx)$")
        set(alone ON)
      else()
        continue()
      endif()
      if(NOT alone)
        list(APPEND members ${path})
      elseif(paths)
        # A source compiled alone is given the path definitions on its command line.
        set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND PROPERTY
          COMPILE_OPTIONS "SHELL:-include ${paths}")
      endif()
    endforeach()
    # As few batches as the size allows, of even length: 65 sources make two batches of 32 and
    # 33, not one of 64 and one that parses every header for a single source.
    list(LENGTH members total)
    if(total EQUAL 0)
      continue()
    endif()
    math(EXPR batches "(${total} + ${HALVORY_UNITY_BATCH_SIZE} - 1) / ${HALVORY_UNITY_BATCH_SIZE}")
    # Each batch includes the path definitions first (after the precompiled headers, which the
    # compiler takes only as the first header of a source).
    set(first "")
    if(paths)
      file(RELATIVE_PATH relative ${unity_dir} ${paths})
      set(first "#include \"${relative}\"\n")
    endif()
    set(batch "${first}")
    set(index 0)
    set(done 0)
    set(generated "")
    foreach(path IN LISTS members)
      file(RELATIVE_PATH relative ${unity_dir} ${path})
      string(APPEND batch "#include \"${relative}\"\n")
      set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      math(EXPR done "${done} + 1")
      # Batch i ends after (i + 1) * total / batches sources.
      math(EXPR end "(${index} + 1) * ${total} / ${batches}")
      if(done EQUAL end)
        _halvory_unity_write(${unity_dir} ${index} "${batch}" generated)
        set(batch "${first}")
        math(EXPR index "${index} + 1")
      endif()
    endforeach()
    if(generated)
      target_sources(${target} PRIVATE ${generated})
    endif()
  endforeach()
endfunction()

function(_halvory_unity_write dir index batch out)
  set(file ${dir}/unity_${index}.cpp)
  # Written only when the batch changes, so that a reconfigure recompiles nothing.
  file(CONFIGURE OUTPUT ${file} CONTENT "${batch}" @ONLY)
  set(${out} ${${out}} ${file} PARENT_SCOPE)
endfunction()

# Definitions that hold a path of this checkout or its build (the tests' data, sample and
# library folders) move from the command line into a header every source of the target
# includes first (the unity batches include it, a source compiled alone is given it with
# -include); OUT names the header, or is empty when the target has none. ccache hashes the
# command line whole, but only the preprocessed text of a source: a source that does not use
# those paths then compiles to the same text in every checkout and is served from the cache.
function(_halvory_paths_header target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(NOT definitions)
    return()
  endif()
  set(kept "")
  set(header "")
  foreach(definition IN LISTS definitions)
    set(name "")
    if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
      set(name ${CMAKE_MATCH_1})
      set(value "${CMAKE_MATCH_2}")
    endif()
    string(FIND "${value}" "${PROJECT_SOURCE_DIR}" in_source)
    string(FIND "${value}" "${CMAKE_BINARY_DIR}" in_build)
    if(name AND (value MATCHES "\\$<" OR in_source GREATER -1 OR in_build GREATER -1))
      string(APPEND header "#define ${name} ${value}\n")
    else()
      list(APPEND kept "${definition}")
    endif()
  endforeach()
  if(header STREQUAL "")
    return()
  endif()
  set(file ${CMAKE_BINARY_DIR}/paths/${target}/halvory_paths.h)
  file(GENERATE OUTPUT ${file} CONTENT "#pragma once\n${header}")
  set_target_properties(${target} PROPERTIES COMPILE_DEFINITIONS "${kept}")
  set(${out} ${file} PARENT_SCOPE)
endfunction()
