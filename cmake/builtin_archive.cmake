# The built-in configuration archive: a ZIP of a directory's files, compiled into
# the library as a byte array. tarvo_add_archive(NAME DIR [DEPENDS FILE...]) makes
# a static library NAME that defines tarvo::BuiltinArchiveBytes() over the files of
# DIR; the product links the one packed from TARVO_CONFIG_FILES (empty by default),
# test programs may link another. DEPENDS names files that a build step writes
# into DIR.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(tarvo_add_archive name source_dir)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  set(depends "")
  if(source_dir AND IS_DIRECTORY "${source_dir}")
    file(GLOB depends CONFIGURE_DEPENDS "${source_dir}/*")
  endif()
  add_custom_command(
    OUTPUT "${output}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/pack_archive.py" "${source_dir}" "${output}"
    DEPENDS "${PROJECT_SOURCE_DIR}/cmake/pack_archive.py" ${depends} ${ARG_DEPENDS}
    COMMENT "Packing the configuration archive ${name}"
    VERBATIM)
  # An object library: its one definition reaches every program that links it,
  # wherever the libraries that call it stand on the link line.
  add_library(${name} OBJECT "${output}")
endfunction()
