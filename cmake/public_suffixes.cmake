# Writes the Public Suffix List's rules (Debian's publicsuffix package) into a C++ source as one
# text, a rule a line, comments and blank lines left out: the build carries the list the
# machine had, and the product reads no file at run time.
# Usage: cmake -DLIST=public_suffix_list.dat -DOUTPUT=public_suffix_rules.cpp -P public_suffixes.cmake
file(STRINGS "${LIST}" lines ENCODING UTF-8)
set(rules "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ \t].*$" "" rule "${line}")
  if(rule STREQUAL "" OR rule MATCHES "^//")
    continue()
  endif()
  string(APPEND rules "${rule}\n")
endforeach()
file(WRITE "${OUTPUT}.new"
  "// Made by the build from the Public Suffix List (https://publicsuffix.org/list/).\n"
  "#include \"ui/public_suffix_rules.h\"\n\n"
  "const char kPublicSuffixRules[] = u8R\"psl(${rules})psl\";\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
