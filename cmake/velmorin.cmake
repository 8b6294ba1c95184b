# velmorin_library(<name> [DETERMINISTIC] [DEPS <targets>...] [PRIVATE_DEPS <targets>...]
#                  [TEST_DEPS <targets>...] [TEST_PROPERTIES <ctest properties>...]
#                  [SOURCES <files>...])
#
# Declares the library <name> from the calling folder: public headers in include/, sources
# src/*.cpp (recursively, unless SOURCES is given), tests tests/*.cpp in one executable
# <name>_tests whose cases carry the CTest label <name>. A folder without sources becomes
# an interface library. DETERMINISTIC marks simulation code: no fused multiply-add and no
# fast-math, so every build computes the same bits.
function(velmorin_library name)
  cmake_parse_arguments(ARG "DETERMINISTIC" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_PROPERTIES;SOURCES"
                        ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  endif()

  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    velmorin_strict(${name})
    if(ARG_DETERMINISTIC)
      velmorin_deterministic(${name})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  if(VELMORIN_TESTS)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      velmorin_test(${name}_tests LABEL ${name} SOURCES ${test_sources}
                    DEPS ${name} ${ARG_TEST_DEPS} PROPERTIES ${ARG_TEST_PROPERTIES})
      if(ARG_DETERMINISTIC)
        velmorin_deterministic(${name}_tests)
      endif()
    endif()
  endif()
endfunction()

# velmorin_test(<target> LABEL <label> SOURCES <files>... [DEPS <targets>...]
#               [PROPERTIES <ctest properties>...])
# A GoogleTest executable whose cases are discovered when CTest runs (not at build time,
# so GUI tests never run during the build).
function(velmorin_test target)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                                          Threads::Threads)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    VELMORIN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  velmorin_strict(${target})
  # Parameter values stay out of the names: they can hold pointers or whole documents.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES LABELS ${ARG_LABEL} ${ARG_PROPERTIES})
endfunction()

function(velmorin_strict target)
  # Designated initializers that leave fields at their defaults are the norm here.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()

function(velmorin_deterministic target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# Adds every library folder of an area (folders that hold a CMakeLists.txt, any depth of
# one or two, so tavok/widgets/<widget> is found too), in name order.
function(velmorin_add_area area)
  file(GLOB candidates LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/${area}/*/CMakeLists.txt
       ${CMAKE_SOURCE_DIR}/${area}/*/*/CMakeLists.txt)
  list(SORT candidates)
  foreach(file ${candidates})
    get_filename_component(dir ${file} DIRECTORY)
    # A nested folder is a library of its own only when its parent is not one.
    get_filename_component(parent ${dir} DIRECTORY)
    if(EXISTS ${parent}/CMakeLists.txt AND NOT parent STREQUAL ${CMAKE_SOURCE_DIR}/${area})
      continue()
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()
