# The engine of the neural voices: the speech library's C interface and the ONNX runtime it
# runs on, as shared libraries from one pinned npm package. Configuring fetches the package
# with npm (once: it is kept in TALVARO_DOWNLOAD_DIR), refuses it unless its SHA-512 is the
# pinned one, and lays out the two libraries beside the program in the build tree, as they
# are installed: the program's private folder, where the library finds the runtime through
# its own $ORIGIN run path. The program loads it only in its voice hosts (platform/neural).
set(TALVARO_SHERPA_ONNX_VERSION 1.13.8)
set(TALVARO_SHERPA_ONNX_SHA512
  ea99678636a0b127939ed0a09e56a0f3a8566ecfee644f42ae6b352e039bebcff59cab0842331df961b9d7d9be68fc13e93aec04e884333af1e35b7cb0be4be6)
set(TALVARO_SHERPA_ONNX_PACKAGE sherpa-onnx-linux-x64)
set(TALVARO_SHERPA_ONNX_LIBRARIES libsherpa-onnx-c-api.so libonnxruntime.so)

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(download_default "$ENV{XDG_CACHE_HOME}/talvaro-build")
else()
  set(download_default "$ENV{HOME}/.cache/talvaro-build")
endif()
set(TALVARO_DOWNLOAD_DIR "${download_default}" CACHE PATH
  "Where the npm package of the neural voices' engine is kept between builds")

set(tarball "${TALVARO_DOWNLOAD_DIR}/${TALVARO_SHERPA_ONNX_PACKAGE}-${TALVARO_SHERPA_ONNX_VERSION}.tgz")

# True in `out` when `file` exists and has the pinned digest.
function(talvaro_engine_verified file out)
  set(${out} FALSE PARENT_SCOPE)
  if(EXISTS "${file}")
    file(SHA512 "${file}" digest)
    if(digest STREQUAL TALVARO_SHERPA_ONNX_SHA512)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

talvaro_engine_verified("${tarball}" verified)
if(NOT verified)
  find_program(TALVARO_NPM npm)
  if(NOT TALVARO_NPM)
    message(FATAL_ERROR "npm is needed to fetch the neural voices' engine (scripts/install-deps.sh "
      "installs it), or put ${TALVARO_SHERPA_ONNX_PACKAGE}-${TALVARO_SHERPA_ONNX_VERSION}.tgz in "
      "TALVARO_DOWNLOAD_DIR (${TALVARO_DOWNLOAD_DIR}).")
  endif()
  # Into a folder of its own first, so a broken or foreign download never takes the
  # name of a checked one.
  set(fetch_dir "${TALVARO_DOWNLOAD_DIR}/fetch-${TALVARO_SHERPA_ONNX_VERSION}")
  file(REMOVE_RECURSE "${fetch_dir}")
  file(MAKE_DIRECTORY "${fetch_dir}")
  message(STATUS "Fetching ${TALVARO_SHERPA_ONNX_PACKAGE}@${TALVARO_SHERPA_ONNX_VERSION} with npm")
  execute_process(
    COMMAND "${TALVARO_NPM}" pack "${TALVARO_SHERPA_ONNX_PACKAGE}@${TALVARO_SHERPA_ONNX_VERSION}"
            --pack-destination "${fetch_dir}" --silent
    WORKING_DIRECTORY "${fetch_dir}"
    RESULT_VARIABLE npm_status
    OUTPUT_QUIET
    ERROR_VARIABLE npm_errors
    TIMEOUT 600)
  set(fetched "${fetch_dir}/${TALVARO_SHERPA_ONNX_PACKAGE}-${TALVARO_SHERPA_ONNX_VERSION}.tgz")
  if(NOT npm_status EQUAL 0 OR NOT EXISTS "${fetched}")
    message(FATAL_ERROR "npm could not fetch ${TALVARO_SHERPA_ONNX_PACKAGE}@${TALVARO_SHERPA_ONNX_VERSION} "
      "(${npm_status}): ${npm_errors}")
  endif()
  talvaro_engine_verified("${fetched}" verified)
  if(NOT verified)
    file(SHA512 "${fetched}" digest)
    file(REMOVE_RECURSE "${fetch_dir}")
    message(FATAL_ERROR "The fetched ${TALVARO_SHERPA_ONNX_PACKAGE}-${TALVARO_SHERPA_ONNX_VERSION}.tgz is not "
      "the pinned one: its SHA-512 is ${digest}. It was thrown away.")
  endif()
  file(RENAME "${fetched}" "${tarball}")
  file(REMOVE_RECURSE "${fetch_dir}")
endif()

# Only the two libraries are taken from the package, laid out beside the program.
set(engine_stamp "${CMAKE_BINARY_DIR}/neural-engine/unpacked-${TALVARO_SHERPA_ONNX_SHA512}")
set(engine_dir "${CMAKE_BINARY_DIR}/bin")
set(TALVARO_SHERPA_ONNX_FILES "")
foreach(library ${TALVARO_SHERPA_ONNX_LIBRARIES})
  list(APPEND TALVARO_SHERPA_ONNX_FILES "${engine_dir}/${library}")
endforeach()
set(all_there TRUE)
foreach(file ${TALVARO_SHERPA_ONNX_FILES})
  if(NOT EXISTS "${file}")
    set(all_there FALSE)
  endif()
endforeach()
if(NOT EXISTS "${engine_stamp}" OR NOT all_there)
  set(unpack_dir "${CMAKE_BINARY_DIR}/neural-engine/package")
  file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/neural-engine")
  set(patterns "")
  foreach(library ${TALVARO_SHERPA_ONNX_LIBRARIES})
    list(APPEND patterns "package/${library}")
  endforeach()
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${unpack_dir}" PATTERNS ${patterns})
  file(MAKE_DIRECTORY "${engine_dir}")
  foreach(library ${TALVARO_SHERPA_ONNX_LIBRARIES})
    if(NOT EXISTS "${unpack_dir}/package/${library}")
      message(FATAL_ERROR "${TALVARO_SHERPA_ONNX_PACKAGE}-${TALVARO_SHERPA_ONNX_VERSION}.tgz holds no ${library}")
    endif()
    file(COPY_FILE "${unpack_dir}/package/${library}" "${engine_dir}/${library}")
  endforeach()
  file(REMOVE_RECURSE "${unpack_dir}")
  file(TOUCH "${engine_stamp}")
endif()

install(FILES ${TALVARO_SHERPA_ONNX_FILES} DESTINATION ${CMAKE_INSTALL_LIBDIR}/talvaro)
# The engine's libraries come with their symbols; a stripped install (the Debian package) strips
# them as it does the program, so the package passes lintian.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(library ${TALVARO_SHERPA_ONNX_LIBRARIES})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/talvaro/\${library}\"
        RESULT_VARIABLE stripped)
      if(NOT stripped EQUAL 0)
        message(FATAL_ERROR \"cannot strip \${library}\")
      endif()
    endforeach()
  endif()")
