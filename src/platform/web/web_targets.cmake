# The browser build's programs: `curbside` is the page (curbside.html, .js, .wasm and .data,
# the assets packed in), `curbside_node` the same game for node, which runs the scripted
# sessions headless on the real file system.
set(curbside_web_dir ${PROJECT_SOURCE_DIR}/src/platform/web)
set(curbside_web_common
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=1
  -sEXPORTED_RUNTIME_METHODS=ccall)

target_link_libraries(curbside PRIVATE curbside_platform_web)
set_target_properties(curbside PROPERTIES SUFFIX ".html"
  COMPILE_DEFINITIONS "CURBSIDE_DEFAULT_ASSETS_DIR=\"/assets\""
  LINK_DEPENDS "${curbside_web_dir}/shell.html;${curbside_web_dir}/page.js;${curbside_web_dir}/library_functions.json")
target_link_options(curbside PRIVATE ${curbside_web_common}
  -sENVIRONMENT=web
  # Sound starts on the first tap: SDL's audio resumes the page's audio context then, and
  # feeds it through dynCall. The list is in a file, as its names begin with a $ that the
  # shell would take.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${curbside_web_dir}/library_functions.json
  -lidbfs.js
  --preload-file ${PROJECT_SOURCE_DIR}/assets@/assets
  --shell-file ${curbside_web_dir}/shell.html
  --pre-js ${curbside_web_dir}/page.js
  # emscripten 3.1.6's HTML minifier breaks the page.
  -sMINIFY_HTML=0)

add_executable(curbside_node ${PROJECT_SOURCE_DIR}/src/main.cpp
  ${PROJECT_SOURCE_DIR}/src/command_line.cpp)
target_compile_definitions(curbside_node PRIVATE
  CURBSIDE_DEFAULT_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
target_link_libraries(curbside_node PRIVATE curbside_game curbside_platform_sdl
  curbside_platform_headless curbside_platform_web)
target_link_options(curbside_node PRIVATE ${curbside_web_common}
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  --pre-js ${curbside_web_dir}/node_pre.js)
set_target_properties(curbside_node PROPERTIES LINK_DEPENDS ${curbside_web_dir}/node_pre.js)

# The web build's tests (./test runs them when this build is there): the scripted sessions
# under node, and the page in a headless browser.
enable_testing()
# (Plain paths: a program target would be run through node, emscripten's test emulator.)
add_test(NAME web_golden_scripts
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/web/golden_scripts.py
    $<TARGET_FILE:curbside_node>)
add_test(NAME web_page_in_chromium
  COMMAND node ${PROJECT_SOURCE_DIR}/tests/web/smoke.mjs $<TARGET_FILE_DIR:curbside>
    ${CMAKE_BINARY_DIR}/smoke)
set_tests_properties(web_page_in_chromium PROPERTIES
  ENVIRONMENT "NODE_PATH=${CURBSIDE_WEB_DEPS}/npm/node_modules"
  SKIP_RETURN_CODE 77 TIMEOUT 600)
