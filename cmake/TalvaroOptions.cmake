# One interface target carries the language level, Qt defines and warnings for every target.
add_library(talvaro_options INTERFACE)
target_compile_features(talvaro_options INTERFACE cxx_std_20)
target_compile_definitions(talvaro_options INTERFACE
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER
  TALVARO_COMPANY="${TALVARO_COMPANY}"
  TALVARO_PRODUCT="${TALVARO_PRODUCT}"
  TALVARO_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TALVARO_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TALVARO_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  TALVARO_VERSION_TWEAK=${PROJECT_VERSION_TWEAK})
target_compile_options(talvaro_options INTERFACE -Wall -Wextra -Wpedantic -Werror
  -Wno-error=deprecated-declarations)
# LLVM's linker links the program and its ~90 test programs about four times as fast as
# the default one; the build works without it.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TALVARO_HAVE_LLD)
if(TALVARO_HAVE_LLD)
  target_link_options(talvaro_options INTERFACE -fuse-ld=lld)
endif()
if(TALVARO_SANITIZE)
  target_compile_options(talvaro_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(talvaro_options INTERFACE -fsanitize=address,undefined)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

# talvaro_add_library(name SOURCES ... LINKS ...): one layer of the house.
function(talvaro_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC talvaro_options ${ARG_LINKS})
endfunction()

# talvaro_layer(name FOLDER dir LINKS ...): a library made of every source in its folder,
# so adding a file needs no edit here.
function(talvaro_layer name)
  cmake_parse_arguments(ARG "" "FOLDER" "LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${ARG_FOLDER}/*.cpp ${ARG_FOLDER}/*.h ${ARG_FOLDER}/*.qrc)
  talvaro_add_library(${name} SOURCES ${sources} LINKS ${ARG_LINKS})
  # The layer's folder, for the check that its sources include only what it links.
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${ARG_FOLDER})
  set_target_properties(${name} PROPERTIES TALVARO_FOLDER "${folder}")
  set_property(GLOBAL APPEND PROPERTY TALVARO_LAYERS ${name})
endfunction()

# talvaro_layer_check(): a test ("layers") that fails when a layer's source includes a
# header of a layer it does not link (the main window's headers from below it, say).
# Call it once every layer is defined.
function(talvaro_layer_check)
  get_property(layers GLOBAL PROPERTY TALVARO_LAYERS)
  set(rules "")
  foreach(layer ${layers})
    set(seen ${layer})
    set(queue ${layer})
    while(queue)
      list(POP_FRONT queue current)
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
      foreach(link ${links})
        if(link MATCHES "^talvaro_" AND TARGET ${link} AND NOT link IN_LIST seen)
          list(APPEND seen ${link})
          list(APPEND queue ${link})
        endif()
      endforeach()
    endwhile()
    set(allowed "")
    foreach(t ${seen})
      get_target_property(folder ${t} TALVARO_FOLDER)
      if(folder)
        list(APPEND allowed ${folder})
      endif()
    endforeach()
    get_target_property(folder ${layer} TALVARO_FOLDER)
    string(REPLACE ";" "," allowed "${allowed}")
    list(APPEND rules "${folder}=${allowed}")
  endforeach()
  add_test(NAME layers COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DRULES=${rules}"
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  # The check itself, on a small tree with one include of each forbidden form.
  add_test(NAME layers_check_finds_every_form COMMAND ${CMAKE_COMMAND}
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/cmake/layers-fixture "-DRULES=low=low;high=high,low"
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  set_tests_properties(layers_check_finds_every_form PROPERTIES PASS_REGULAR_EXPRESSION
    "low/Angled.cpp: #include <high/Window.h>: low does not link high\nlow/sub/Relative.cpp: #include \"../../high/Window.h\": low does not link high\n.*2 layer violations")
endfunction()

# The libFuzzer build: every library instrumented for coverage and checked by the sanitizers;
# only the fuzz targets themselves link the fuzzer's main (fuzz/CMakeLists.txt).
if(TALVARO_FUZZ)
  target_compile_options(talvaro_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(talvaro_options INTERFACE -fsanitize=address,undefined)
endif()
