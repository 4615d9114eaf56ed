# The installed layout and the Debian package. Everything is placed relative to the install prefix,
# and the executable finds its assets relative to itself, so an installed copy, a relocated one and
# the build tree all run as they are.
include(GNUInstallDirs)

set(BARRAGE_APP_ID "org.barrage.Barrage")
# Debian puts games in /usr/games and their data in /usr/share/games.
set(BARRAGE_INSTALL_BINDIR "games" CACHE STRING "Where the executable is installed, under the prefix")
set(BARRAGE_INSTALL_DATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/barrage" CACHE STRING
    "Where the game's assets are installed, under the prefix")
file(RELATIVE_PATH BARRAGE_ASSETS_FROM_BIN "/prefix/${BARRAGE_INSTALL_BINDIR}"
     "/prefix/${BARRAGE_INSTALL_DATADIR}/assets")
target_compile_definitions(barrage PRIVATE BARRAGE_ASSETS_FROM_BIN="${BARRAGE_ASSETS_FROM_BIN}")
# The window and sound module is private to the game: a folder of its own under the games' library
# folder (outside the linker's own folders, so the package needs no ldconfig call).
set(BARRAGE_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/games/barrage" CACHE STRING
    "Where the game's window and sound module is installed, under the prefix")
file(RELATIVE_PATH BARRAGE_MODULE_FROM_BIN "/prefix/${BARRAGE_INSTALL_BINDIR}" "/prefix/${BARRAGE_INSTALL_MODULEDIR}")
target_compile_definitions(barrage PRIVATE BARRAGE_MODULE_FROM_BIN="${BARRAGE_MODULE_FROM_BIN}")

# Read-only relocations after start-up, as Debian hardens its own programs.
target_link_options(barrage PRIVATE -Wl,-z,relro,-z,now)
target_link_options(barrage_devices PRIVATE -Wl,-z,relro,-z,now)
install(TARGETS barrage RUNTIME DESTINATION "${BARRAGE_INSTALL_BINDIR}")
install(TARGETS barrage_devices LIBRARY DESTINATION "${BARRAGE_INSTALL_MODULEDIR}")
# Level solutions ship beside their scenes, so an installed copy can replay and check its own levels.
install(DIRECTORY assets/ DESTINATION "${BARRAGE_INSTALL_DATADIR}/assets")
# The UI font comes from Debian's fonts-dejavu-core, which the package depends on, rather than a copy;
# under /usr the link is relative, as Debian wants for links within one top-level folder.
install(CODE "
  set(system_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  set(fonts \"\${CMAKE_INSTALL_PREFIX}/${BARRAGE_INSTALL_DATADIR}/assets/fonts\")
  set(target \"\${system_font}\")
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(RELATIVE_PATH target \"\${fonts}\" \"\${system_font}\")
  endif()
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${fonts}\")
  file(CREATE_LINK \"\${target}\" \"\$ENV{DESTDIR}\${fonts}/DejaVuSans.ttf\" SYMBOLIC)
")

install(FILES packaging/${BARRAGE_APP_ID}.desktop DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications")
install(FILES packaging/${BARRAGE_APP_ID}.metainfo.xml DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo")
foreach(size 16 32 48 64 128 256)
  install(FILES packaging/icons/${size}.png DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps"
          RENAME ${BARRAGE_APP_ID}.png)
endforeach()

# Compressed without a timestamp, so the package is the same from build to build.
set(gz_dir "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${gz_dir}")
foreach(item "barrage.6:man" "changelog:doc")
  string(REPLACE ":" ";" pair "${item}")
  list(GET pair 0 name)
  add_custom_command(OUTPUT "${gz_dir}/${name}.gz"
    COMMAND gzip -9n -c "${CMAKE_SOURCE_DIR}/packaging/${name}" > "${gz_dir}/${name}.gz"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/${name}" VERBATIM)
  list(APPEND gz_files "${gz_dir}/${name}.gz")
endforeach()
add_custom_target(barrage_packaging_files ALL DEPENDS ${gz_files})
install(FILES "${gz_dir}/barrage.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${gz_dir}/changelog.gz" packaging/copyright DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/barrage")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "barrage")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Barrage developers <dev@barrage.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "level-based 3D action game: steer, jump, dodge the barrage")
set(CPACK_PACKAGE_DESCRIPTION "Steer a body left and right and jump past cannons, tanks, traps and a
helicopter to reach the goal of each level. Every win is saved and unlocks
the next level in the main menu. Plays with the mouse, a touch screen, the
keyboard or a gamepad.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Shared-library dependencies are computed by dpkg-shlibdeps; only the font, which is data, is named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
