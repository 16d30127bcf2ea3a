# Warnings are errors in every build of our own code.
add_library(tarvo_warnings INTERFACE)
target_compile_options(tarvo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wshadow -Wnon-virtual-dtor -Wcast-qual -Wformat=2
  -Wno-missing-field-initializers)
if(TARVO_WINDOWS AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  # Keeps 32-bit float arithmetic equal to the 64-bit build's.
  target_compile_options(tarvo_warnings INTERFACE -msse2 -mfpmath=sse)
endif()
