# zlib, {fmt} (header-only) and, for the tests, GoogleTest.
if(TARVO_WINDOWS)
  # The DLL imports system libraries only.
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)

# Cross builds must not see the host's include directory, so the fmt headers
# are reached through a folder of their own that holds only fmt/. They are the
# host's (libfmt-dev), also in a cross build; the link is made afresh each run.
find_path(TARVO_FMT_INCLUDE_DIR fmt/format.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(TARVO_FMT_ROOT "${CMAKE_BINARY_DIR}/fmt-include")
file(MAKE_DIRECTORY "${TARVO_FMT_ROOT}")
file(CREATE_LINK "${TARVO_FMT_INCLUDE_DIR}/fmt" "${TARVO_FMT_ROOT}/fmt" SYMBOLIC)
add_library(tarvo_fmt INTERFACE)
target_include_directories(tarvo_fmt SYSTEM INTERFACE "${TARVO_FMT_ROOT}")
target_compile_definitions(tarvo_fmt INTERFACE FMT_HEADER_ONLY=1)

if(TARVO_BUILD_TESTS)
  if(TARVO_WINDOWS)
    # The googletest package carries its sources; build them for the target.
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    # Newer googletest sources define these aliases themselves.
    if(NOT TARGET GTest::gtest)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
