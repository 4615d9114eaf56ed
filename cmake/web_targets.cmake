# The game for WebAssembly: the engine and game libraries compile once and link twice, into the
# headless game for node (build/web/node/barrage.js, the native command line) and into the page
# (build/web/site/).
target_include_directories(barrage_engine BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/compat/libcxx13)
# clang 14 finds the coroutine library that the shim maps into std where it lives, and says so.
target_compile_options(barrage_engine PUBLIC -Wno-deprecated-experimental-coroutine)
# The game takes none of the engine's paths (the door), so it is given the shim on its own.
target_include_directories(barrage_game BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/compat/libcxx13)
target_compile_options(barrage_game PRIVATE -Wno-deprecated-experimental-coroutine)

set(web_out "${CMAKE_SOURCE_DIR}/build/web")
if(BARRAGE_WEB_OUT)
  set(web_out "${BARRAGE_WEB_OUT}")
endif()

# The command line's pieces, shared by both; each side brings its own devices and program path.
file(GLOB WEB_APP_SOURCES CONFIGURE_DEPENDS apps/barrage/*.cpp)
list(FILTER WEB_APP_SOURCES EXCLUDE REGEX "apps/barrage/(devices_module|module_check|devices_linked|executable_path|main)\\.cpp$")
add_library(barrage_app STATIC ${WEB_APP_SOURCES})
target_link_libraries(barrage_app PUBLIC barrage_game barrage_window_runner CLI11::CLI11)

set(web_assets "${CMAKE_BINARY_DIR}/assets")
add_custom_target(barrage_web_assets ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${web_assets}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_assets}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
          ${web_assets}/fonts/DejaVuSans.ttf
  COMMAND ${CMAKE_COMMAND} -E copy_if_different /usr/share/doc/fonts-dejavu-core/copyright
          ${web_assets}/fonts/DejaVuSans-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${web_assets} ${web_out}/node/assets
  COMMENT "Copying assets")

# node: the real file system and environment, the process's exit code.
add_executable(barrage_node apps/barrage/main.cpp apps/web/node_devices.cpp apps/web/node_executable_path.cpp)
target_link_libraries(barrage_node PRIVATE barrage_app)
target_link_options(barrage_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB --pre-js ${CMAKE_SOURCE_DIR}/apps/web/node_environment.js)
set_target_properties(barrage_node PROPERTIES OUTPUT_NAME barrage SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${web_out}/node"
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/apps/web/node_environment.js)
add_dependencies(barrage_node barrage_web_assets)

# The page: the window and sound linked in, the browser's frames, the store in IndexedDB, the assets
# preloaded into the page's memory at /assets.
add_executable(barrage_site apps/web/site_main.cpp apps/web/browser_prefs_store.cpp apps/barrage/devices_linked.cpp)
target_link_libraries(barrage_site PRIVATE barrage_app barrage_window barrage_openal SDL2::SDL2)
set(site_js ${CMAKE_SOURCE_DIR}/apps/web/site/site_environment.js ${CMAKE_SOURCE_DIR}/apps/web/site/browser_store.js)
target_link_options(barrage_site PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -sEXIT_RUNTIME=0
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/apps/web/site/site_environment.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/apps/web/site/browser_store.js"
  "SHELL:--preload-file ${web_assets}@/assets"
  "SHELL:--exclude-file ${web_assets}/scenes/*.solution" "SHELL:--exclude-file ${web_assets}/scenes/*.lose")
set_target_properties(barrage_site PROPERTIES OUTPUT_NAME barrage SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${web_out}/site" LINK_DEPENDS "${site_js}")
add_dependencies(barrage_site barrage_web_assets)
# The page around it, the manifest, the icons and a service worker that caches exactly this build.
file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/apps/web/site/*)
add_custom_command(OUTPUT ${web_out}/site/sw.js
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSITE=${web_out}/site
          -P ${CMAKE_SOURCE_DIR}/cmake/web_site.cmake
  DEPENDS barrage_site ${page_files} ${CMAKE_SOURCE_DIR}/cmake/web_site.cmake
  COMMENT "Writing the page and its service worker" VERBATIM)
add_custom_target(barrage_site_page ALL DEPENDS ${web_out}/site/sw.js)
