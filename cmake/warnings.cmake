# Warnings are errors in every build of our own code.
add_library(tarvo_warnings INTERFACE)
target_compile_options(tarvo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor -Wcast-qual -Wformat=2
  -Wno-missing-field-initializers)
if(TARVO_WINDOWS AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  # Keeps 32-bit float arithmetic equal to the 64-bit build's.
  target_compile_options(tarvo_warnings INTERFACE -msse2 -mfpmath=sse)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports impossible overlaps inside std::string's own copies once it
  # inlines them in optimised builds (a known false positive of -Wrestrict).
  target_compile_options(tarvo_warnings INTERFACE -Wno-restrict)
endif()
