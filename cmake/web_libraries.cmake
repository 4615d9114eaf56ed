# The libraries of a WebAssembly build, under the target names the desktop's find_package and
# pkg-config calls give, so the rest of the build is the same. They come from the prefix that
# scripts/web_deps.sh builds (BARRAGE_WEB_DEPS); Emscripten itself brings OpenGL ES and OpenAL.
if(NOT BARRAGE_WEB_DEPS OR NOT EXISTS "${BARRAGE_WEB_DEPS}/done")
  message(FATAL_ERROR "BARRAGE_WEB_DEPS must name the folder scripts/web_deps.sh built (scripts/web.sh sets it)")
endif()
set(deps "${BARRAGE_WEB_DEPS}")
# Without these at compile and link time any throw aborts.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${arg_LIBS}" INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}"
    INTERFACE_LINK_OPTIONS "${arg_OPTIONS}")
endfunction()

web_library(PkgConfig::BULLET INCLUDES "${deps}/include/bullet"
  LIBS "${deps}/lib/libBulletDynamics.a;${deps}/lib/libBulletCollision.a;${deps}/lib/libLinearMath.a")
web_library(fmt::fmt INCLUDES "${deps}/include" DEFINES FMT_HEADER_ONLY)
web_library(spdlog::spdlog INCLUDES "${deps}/include" DEFINES "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL"
  LIBS fmt::fmt)
web_library(nlohmann_json::nlohmann_json INCLUDES "${deps}/include")
web_library(CLI11::CLI11 INCLUDES "${deps}/include")
web_library(SQLite::SQLite3 INCLUDES "${deps}/include" LIBS "${deps}/lib/libsqlite3.a")
web_library(PkgConfig::STB INCLUDES "${deps}/include/stb" LIBS "${deps}/lib/libstb.a")
web_library(SDL2::SDL2 INCLUDES "${deps}/include/SDL2" LIBS "${deps}/lib/libSDL2.a")
web_library(PkgConfig::IMGUI INCLUDES "${deps}/include/imgui" LIBS "${deps}/lib/libimgui.a")
web_library(PkgConfig::GLESV2 OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
web_library(OpenAL::OpenAL INCLUDES "${deps}/include/openal" LIBS openal)
web_library(PkgConfig::SNDFILE)
