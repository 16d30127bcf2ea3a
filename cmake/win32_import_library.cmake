# Writes the 32-bit DLL's import library with the names a client's compiler
# asks for. The DLL exports plain names (--kill-at), but a client that includes
# tarvo.h calls each function as stdcall, _Name@bytes; the import library must
# map those names to the plain exports. The bytes are read from the exports'
# own objects.
#
# cmake -DNM=... -DDLLTOOL=... -DOBJECTS=libtarvo_api.a -DEXPORTS=exports.txt
#       -DDLL_NAME=tarvo.dll -DDEF=out.def -DIMPORT_LIBRARY=libtarvo.dll.a -P this file
execute_process(COMMAND "${NM}" --defined-only "${OBJECTS}"
  OUTPUT_VARIABLE symbols ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS "${EXPORTS}" names REGEX "^[A-Za-z]")
set(def "LIBRARY ${DLL_NAME}\nEXPORTS\n")
foreach(name IN LISTS names)
  if(NOT symbols MATCHES " T _(${name}@[0-9]+)\n")
    message(FATAL_ERROR "${OBJECTS} defines no stdcall function ${name}")
  endif()
  string(APPEND def "  ${CMAKE_MATCH_1}\n")
endforeach()
file(WRITE "${DEF}" "${def}")
# -k: the imports name the DLL's plain exports.
execute_process(COMMAND "${DLLTOOL}" -k -d "${DEF}" -D "${DLL_NAME}" -l "${IMPORT_LIBRARY}"
  COMMAND_ERROR_IS_FATAL ANY)
