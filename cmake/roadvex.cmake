# Helpers shared by every folder's CMakeLists.txt.

# roadvex_library(NAME [RECURSE] [DEPS targets...] [PRIVATE_DEPS targets...])
# A static library of every .cpp in the calling folder (and its subfolders with RECURSE); headers
# are included as "folder/file.hpp" relative to src/.
function(roadvex_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_compile_options(${name} PRIVATE ${ROADVEX_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# roadvex_test(NAME DEPS targets...): one GoogleTest executable of every .cpp in the calling folder.
function(roadvex_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests")
  target_compile_options(${name} PRIVATE ${ROADVEX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} roadvex_test_support GTest::gtest_main GTest::gmock)
  # Two variables: ENVIRONMENT takes one here (a list would be split into separate properties).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ROADVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "ROADVEX_BUILD_DIR=set:${CMAKE_BINARY_DIR}")
endfunction()
