# Shared compile settings and helpers for the project's targets.

add_library(vexa_options INTERFACE)
target_compile_options(vexa_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
                       -Wno-missing-field-initializers)
if(VEXA_WERROR)
  target_compile_options(vexa_options INTERFACE -Werror)
endif()
if(VEXA_SANITIZE)
  # GCC's flow analysis under sanitizer instrumentation reports uninitialised reads inside the
  # standard library that aren't there; the sanitizers themselves check the real thing.
  target_compile_options(vexa_options INTERFACE -fsanitize=address,undefined
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1
                         -Wno-maybe-uninitialized)
  target_link_options(vexa_options INTERFACE -fsanitize=address,undefined)
endif()
# The content folder reaches the code through a generated header, not a compile definition: a
# definition that names the checkout would make every unit's compile line differ between two
# checkouts, and a compiler cache could share nothing between them.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/vexa_content_dir.h
     CONTENT "#pragma once\n#define VEXA_CONTENT_DIR \"${PROJECT_SOURCE_DIR}/content\"\n")
target_include_directories(vexa_options INTERFACE $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/generated>)

# The JSON library is one large header that every file registering a component reads whole. It is
# precompiled once, in vexa_json_pch, and the targets that see it reuse that one copy: a copy per
# target would cost more than it saves. The targets' compile options and definitions must stay
# those of vexa_options for the compiler to accept the shared header.
file(WRITE ${PROJECT_BINARY_DIR}/vexa_json_pch.cpp "// the precompiled JSON header's own unit\n")
add_library(vexa_json_pch OBJECT ${PROJECT_BINARY_DIR}/vexa_json_pch.cpp)
target_link_libraries(vexa_json_pch PRIVATE vexa_options nlohmann_json::nlohmann_json)
target_precompile_headers(vexa_json_pch PRIVATE <nlohmann/json.hpp>)

# vexa_use_json_pch(TARGET): reuse the precompiled JSON header when TARGET, or a project library
# it stands on, uses the JSON library.
function(vexa_use_json_pch target)
  get_target_property(deps ${target} LINK_LIBRARIES)
  vexa_collect(libs ${deps})
  foreach(lib ${target} ${libs})
    get_target_property(libdeps ${lib} INTERFACE_LINK_LIBRARIES)
    if(libdeps AND "nlohmann_json::nlohmann_json" IN_LIST libdeps)
      target_precompile_headers(${target} REUSE_FROM vexa_json_pch)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # The standard library's string code silences these three false alarms with diagnostic
        # pragmas, and GCC drops such pragmas from a precompiled header: silence them here.
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                               -Wno-stringop-overread)
      endif()
      return()
    endif()
  endforeach()
endfunction()

# vexa_library(NAME SOURCES... [DEPS ...]): a static library of one folder. Components register
# themselves from static initialisers, so programs link these libraries whole (see vexa_link).
function(vexa_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC vexa_options ${ARG_DEPS})
  vexa_use_json_pch(${name})
endfunction()

# vexa_collect(OUT LIBS...): the project libraries LIBS stand on, themselves included.
function(vexa_collect out)
  set(result)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue lib)
    if(NOT TARGET ${lib} OR lib STREQUAL "vexa_options" OR lib IN_LIST result)
      continue()
    endif()
    if(NOT lib MATCHES "^vexa_")
      continue()
    endif()
    list(APPEND result ${lib})
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# vexa_link(TARGET LIBS...): link project libraries, and every project library below them, whole:
# components register themselves from static initialisers that nothing else references. The
# archive list is worked out once every folder has declared its targets, so a library may stand on
# one declared later (the test world stands on the whole engine).
function(vexa_link target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  # A deferred call reads its arguments when it runs: spell them out now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL vexa_link_whole ${target} ${ARGN})")
endfunction()

function(vexa_link_whole target)
  vexa_collect(libs ${ARGN})
  set(archives)
  foreach(lib ${libs})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives "$<TARGET_FILE:${lib}>")
    endif()
  endforeach()
  if(archives)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives}
                        "LINKER:--no-whole-archive")
  endif()
endfunction()

# vexa_test(NAME SOURCES... LIBS ...): a GoogleTest program whose cases become ctest tests.
function(vexa_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vexa_link(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE vexa_options GTest::gtest GTest::gmock GTest::gtest_main)
  vexa_use_json_pch(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "VEXA_CONTENT=${PROJECT_SOURCE_DIR}/content")
endfunction()

# vexa_module(NAME DEPS ... [TEST_LIBS ...]): the library of the current folder, made of its .cpp
# files, and its unit tests, made of its *_test.cpp files. Test programs link TEST_LIBS besides the
# module itself (the test fixture, for instance).
function(vexa_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  if(sources)
    vexa_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE vexa_options ${ARG_DEPS})
  endif()
  if(tests AND VEXA_BUILD_TESTS)
    vexa_test(${name}_tests SOURCES ${tests} LIBS ${name} ${ARG_TEST_LIBS})
  endif()
endfunction()

# vexa_install(LIBS...): `cmake --install` puts LIBS and every project library below them in
# lib/, the headers in include/vexa/ and a CMake package in lib/cmake/Vexa/, so another project
# writes find_package(Vexa) and links the one target Vexa::vexa. The package links the archives
# whole itself, for the same reason vexa_link does.
function(vexa_install)
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL vexa_install_now ${ARGN})")
endfunction()

function(vexa_install_now)
  include(GNUInstallDirs)
  include(CMakePackageConfigHelpers)
  vexa_collect(libs ${ARGN})
  set(archives)
  foreach(lib ${libs})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      install(TARGETS ${lib} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
      list(APPEND archives "${CMAKE_STATIC_LIBRARY_PREFIX}${lib}${CMAKE_STATIC_LIBRARY_SUFFIX}")
    endif()
  endforeach()
  foreach(dir engine core game apps)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vexa/${dir}
            FILES_MATCHING PATTERN "*.h" PATTERN "*_test*" EXCLUDE)
  endforeach()
  set(VEXA_PACKAGE_ARCHIVES "${archives}")
  set(VEXA_PACKAGE_RECAST_LIBRARIES "${RECAST_LIBRARY};${DETOUR_LIBRARY};${DETOUR_CROWD_LIBRARY}")
  set(VEXA_PACKAGE_RECAST_INCLUDE_DIR "${RECAST_INCLUDE_DIR}")
  set(VEXA_PACKAGE_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
  set(VEXA_PACKAGE_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VexaConfig.cmake.in
                 ${PROJECT_BINARY_DIR}/VexaConfig.cmake @ONLY)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/VexaConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/VexaConfig.cmake ${PROJECT_BINARY_DIR}/VexaConfigVersion.cmake
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vexa)
endfunction()
