# The web preset's toolchain: first builds the browser's libraries (and installs Debian's
# emscripten when it is missing) with tools/web-deps, then hands over to emscripten's own
# toolchain file. CMake reads a toolchain file again for each compile check, so the
# libraries are made once, on the first read.
get_filename_component(CURBSIDE_WEB_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT CURBSIDE_WEB_DEPS)
  set(CURBSIDE_WEB_DEPS "${CMAKE_BINARY_DIR}/deps")
endif()
# Compile checks run in their own folders; the libraries are found where the first read put
# them, passed on in the environment.
if(DEFINED ENV{CURBSIDE_WEB_DEPS_READY})
  set(CURBSIDE_WEB_DEPS "$ENV{CURBSIDE_WEB_DEPS_READY}")
else()
  execute_process(COMMAND "${CURBSIDE_WEB_SOURCE_ROOT}/tools/web-deps" "${CURBSIDE_WEB_DEPS}"
    RESULT_VARIABLE curbside_web_deps_result)
  if(NOT curbside_web_deps_result EQUAL 0)
    message(FATAL_ERROR "tools/web-deps could not build the browser's libraries")
  endif()
  set(ENV{CURBSIDE_WEB_DEPS_READY} "${CURBSIDE_WEB_DEPS}")
endif()
set(ENV{NODE_PATH} /usr/share/nodejs)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
