# Installing the two programs as desktop programs: binaries, a menu entry for each (started in
# the game's folder, where the log folder and the game lie), icons, AppStream metainfo, and the
# Debian package built from the same rules (cpack -G DEB).
# The game's folder, where the menu entries start both programs: the game and its log folder
# lie there. Logs are variable data, so it is the same folder whatever prefix the programs go
# under (the package's /usr, cmake --install's /usr/local), and installing creates it.
set(LTKW_GAME_DIR "/var/games/letterkwast" CACHE PATH
    "The game's folder: the menu entries start both programs there")
# A build tree configured before kept the old default, a folder under the prefix.
if(LTKW_GAME_DIR STREQUAL "${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/games/letterkwast")
    set_property(CACHE LTKW_GAME_DIR PROPERTY VALUE "/var/games/letterkwast")
endif()

install(TARGETS LTKW_LOG Letterkwast RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ltkw_log_viewer RUNTIME DESTINATION ${LTKW_VIEWER_DIR})
foreach(entry nl.letterkwast.Letterkwast nl.letterkwast.Logboek)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${entry}.desktop.in
                   ${CMAKE_BINARY_DIR}/dist/${entry}.desktop @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/dist/${entry}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/nl.letterkwast.Letterkwast.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The log folder is written by whoever plays: the game writes its logs there, and the viewer
# saves again and deletes there, under any user's account. Like /tmp it is writable by all and
# sticky, so each user can remove only the logs that user wrote, and nobody another's.
install(DIRECTORY DESTINATION ${LTKW_GAME_DIR})
install(DIRECTORY DESTINATION ${LTKW_GAME_DIR}/Logboek)
install(CODE "execute_process(COMMAND chmod 1777 \"\$ENV{DESTDIR}${LTKW_GAME_DIR}/Logboek\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian wants a compressed changelog beside the copyright.
set(LTKW_CHANGELOG ${CMAKE_BINARY_DIR}/dist/changelog.gz)
add_custom_command(OUTPUT ${LTKW_CHANGELOG}
    COMMAND gzip -n -9 -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${LTKW_CHANGELOG}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
add_custom_target(ltkw_changelog ALL DEPENDS ${LTKW_CHANGELOG})
install(FILES ${LTKW_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A manual page for each program on the PATH, compressed as Debian wants them.
foreach(program LTKW_LOG Letterkwast)
    set(page ${CMAKE_BINARY_DIR}/dist/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
        COMMAND gzip -n -9 -c ${CMAKE_CURRENT_LIST_DIR}/${program}.1 > ${page}
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${program}.1)
    list(APPEND LTKW_MANUAL_PAGES ${page})
endforeach()
add_custom_target(ltkw_manual_pages ALL DEPENDS ${LTKW_MANUAL_PAGES})
install(FILES ${LTKW_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME letterkwast)
set(CPACK_PACKAGE_VENDOR "Team Letterkwast")
set(CPACK_PACKAGE_CONTACT "Team Letterkwast <team@letterkwast.nl>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spelling game launcher and log book viewer for children")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Letterkwast starts the Letterkwast spelling game from a shaped splash window."
    "Its log book viewer lists the game's log books, shows one, saves it again"
    "under a new name, deletes it after a confirmation and prints it on the"
    "default printer.")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded or started at run time, so no library dependency names them: Qt's window-system
# plugins, the metric-compatible Arial, the print system, and xdg-open, through which Qt opens a
# file with the desktop's program for it. The game itself is a Windows program: the launcher
# starts it through wine, which a school installs with the game.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, fontconfig, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
set(CPACK_STRIP_FILES ON)
# The game's folder is absolute: it goes into the package through DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr) # the prefix when installing through DESTDIR
include(CPack)
