# The Windows build (mingw-w64 on Linux): libxml2 from Debian's source, built static once into
# a cache; C++ and C runtimes linked in, so the binaries import system DLLs only; GoogleTest
# built from Debian's sources; tests run under Wine.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(libxml2_arch i686)
else()
  set(libxml2_arch x86_64)
endif()
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-libxml2 ${libxml2_arch}
                OUTPUT_VARIABLE libxml2_prefix OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE libxml2_built)
if(NOT libxml2_built EQUAL 0)
  message(FATAL_ERROR "libxml2 for Windows did not build: run scripts/setup --windows")
endif()
add_library(LibXml2::LibXml2 STATIC IMPORTED)
set_target_properties(LibXml2::LibXml2 PROPERTIES
  IMPORTED_LOCATION ${libxml2_prefix}/lib/libxml2.a
  INTERFACE_INCLUDE_DIRECTORIES ${libxml2_prefix}/include/libxml2
  INTERFACE_COMPILE_DEFINITIONS LIBXML_STATIC
  INTERFACE_LINK_LIBRARIES "ws2_32;bcrypt")

# nlohmann-json is header-only: Debian's headers serve the Windows build too, from a folder of
# the build's that holds nothing else (the rest of /usr/include is for Linux).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/nlohmann-include)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/nlohmann-include/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/nlohmann-include)

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
add_link_options(-static -static-libgcc -static-libstdc++)

if(BUILD_TESTING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)  # defines GTest::gtest_main
endif()
