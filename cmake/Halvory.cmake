# Helpers shared by every subsystem's CMakeLists.txt.

# A subsystem that several deliverables share: a static, position-independent library
# whose objects are linked into each deliverable (each keeps its own globals).
function(halvory_static_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A deliverable: a shared library named after it, built into the install folder.
# Hidden visibility; exports are marked explicitly (HALVORY_EXPORT).
function(halvory_deliverable name)
  add_library(${name} SHARED ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

# An ActiveX control: a deliverable whose file is "lib<name>.ocx.so", the form of "<name>.ocx",
# so that it never shares its file with a library "<name>.dll".
function(halvory_control name)
  halvory_deliverable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}.ocx)
endfunction()

# One test executable per subsystem, registered with CTest test by test.
function(halvory_test name)
  if(NOT HALVORY_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    HALVORY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HALVORY_BINARY_DIR="${CMAKE_BINARY_DIR}"
    HALVORY_INSTALL_DIR="${HALVORY_INSTALL_DIR}"
    HALVORY_LANGUAGE_DIR="${HALVORY_LANGUAGE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT
      "HALVORY_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp;HALVORY_REGISTRY=${CMAKE_BINARY_DIR}/testtmp/${name}-registry.sqlite")
endfunction()

# OCCT, for the few targets allowed to see it (platform/host and tests that build geometry).
function(halvory_use_occt target)
  find_package(OpenCASCADE REQUIRED CONFIG)
  target_include_directories(${target} SYSTEM PRIVATE ${OpenCASCADE_INCLUDE_DIR})
  target_link_libraries(${target} PRIVATE
    TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKPrim
    TKBO TKBool TKShHealing TKMesh TKFillet TKOffset TKFeat
    TKXSBase TKSTEP TKSTEPBase TKSTEPAttr TKSTEP209 TKIGES TKSTL)
endfunction()
