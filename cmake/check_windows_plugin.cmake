# Run after the Windows plugin is linked: it must export exactly the three entry points, by
# ordinals 1 to 3 and under their plain names, and import nothing but Windows' own DLLs.
# cmake -DOBJDUMP=... -DLIBRARY=... -P check_windows_plugin.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${LIBRARY}")
endif()

string(REGEX MATCHALL "\\[ *[0-9]+\\] \\+base\\[ *[0-9]+\\]" ordinals "${headers}")
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(\t\\[ *[0-9]+\\] [^\n]*\n)*" names "${headers}")
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [A-Za-z_@0-9]+" names "${names}")
list(TRANSFORM names REPLACE "^\t\\[ *[0-9]+\\] " "")
list(LENGTH ordinals ordinal_count)
if(NOT names STREQUAL "NP_GetEntryPoints;NP_Initialize;NP_Shutdown" OR NOT ordinal_count EQUAL 3
   OR NOT headers MATCHES "Ordinal Base[ \t]+1")
  message(FATAL_ERROR "${LIBRARY} exports [${names}] with ${ordinal_count} ordinals; "
                      "expected NP_GetEntryPoints, NP_Initialize, NP_Shutdown as 1 to 3")
endif()

set(system_libraries ADVAPI32.DLL BCRYPT.DLL COMCTL32.DLL CRYPT32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL NCRYPT.DLL USER32.DLL)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" library_name "${import}")
  string(TOUPPER "${library_name}" library_name)
  if(NOT library_name IN_LIST system_libraries)
    message(FATAL_ERROR "${LIBRARY} imports ${library_name}, which is not a Windows system library")
  endif()
endforeach()
