# The browser build's libraries, as tools/web-deps left them under CURBSIDE_WEB_DEPS, given
# the target names the desktop build finds on the system.
if(NOT CURBSIDE_WEB_DEPS)
  set(CURBSIDE_WEB_DEPS "$ENV{CURBSIDE_WEB_DEPS_READY}")
endif()
if(NOT CURBSIDE_WEB_DEPS)
  set(CURBSIDE_WEB_DEPS "${CMAKE_BINARY_DIR}/deps")
endif()
set(CURBSIDE_WEB_DEPS "${CURBSIDE_WEB_DEPS}" CACHE PATH "Where tools/web-deps built the libraries")
set(curbside_web_prefix "${CURBSIDE_WEB_DEPS}/prefix")
foreach(stamp libsdl2 bullet sqlite3)
  if(NOT EXISTS "${curbside_web_prefix}/.built-${stamp}")
    message(FATAL_ERROR "${stamp} is not built for the browser in ${curbside_web_prefix}: "
      "configure with the web preset (cmake --workflow --preset web), which runs tools/web-deps")
  endif()
endforeach()

function(curbside_web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${arg_LIBS}"
    INTERFACE_COMPILE_OPTIONS "${arg_OPTIONS}")
endfunction()

set(lib ${curbside_web_prefix}/lib)
set(inc ${curbside_web_prefix}/include)
curbside_web_library(SQLite::SQLite3 INCLUDES ${inc} LIBS ${lib}/libsqlite3.a)
curbside_web_library(PkgConfig::Bullet INCLUDES ${inc}/bullet
  LIBS "${lib}/libBulletDynamics.a;${lib}/libBulletCollision.a;${lib}/libLinearMath.a")
curbside_web_library(SDL2::SDL2 INCLUDES ${inc}/SDL2 LIBS ${lib}/libSDL2.a)
# Header-only packages, through links to Debian's headers (the whole of /usr/include would
# bring the desktop's C library into the browser build).
curbside_web_library(nlohmann_json::nlohmann_json INCLUDES ${curbside_web_prefix}/headers)
curbside_web_library(PkgConfig::STB INCLUDES ${curbside_web_prefix}/headers/stb)
# No threads: the game needs none, and a page with threads needs cross-origin isolation.
curbside_web_library(Threads::Threads)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
