# The Debian package (`cpack -G DEB` in a build folder; scripts/package builds and checks it from the
# release build). The programs' libraries are found by dpkg-shlibdeps; what Pendulo reaches only at run
# time (the session bus, a Secret Service for the Dropbox token, a tray host, Qt's platform plugins) is
# stated here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pendulo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Pendulo developers")
set(CPACK_PACKAGE_CONTACT "The Pendulo developers <maintainers@penduloapp.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop time tracker")
set(CPACK_PACKAGE_DESCRIPTION
    "Pendulo tracks the time you spend on activities. You type one line of what\n"
    "you are working on, for example Write offer @Acme #sales, and start\n"
    "tracking. Pendulo records every span in a local store, shows the running\n"
    "time in the tray, stops on sleep, screen lock and idle time, lists and totals\n"
    "the activities in a report, exports CSV and XML, imports XML, and keeps\n"
    "several computers in step through Dropbox. Its command line works without\n"
    "a display.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://penduloapp.com/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Qt loads its platform plugins (X11, Wayland) and the SVG plugins of the icons (libqt6svg6, which no
# program links) at run time; the tracking service and the tray need a session bus.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-wayland, libqt6svg6, default-dbus-session-bus | dbus-session-bus")
# The Dropbox token lives in a Secret Service (GNOME Keyring, KWallet or KeePassXC); xdg-utils opens
# addresses and files; Qt's own dialog texts in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-keyring | kwalletmanager | keepassxc, xdg-utils, qt6-translations-l10n")
# GNOME shows tray icons (StatusNotifierItem) only with the AppIndicator extension, and passes its light
# or dark style to Qt programs only through the GTK platform theme.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator, qt6-gtk-platformtheme")

# What Debian policy wants in every package's documentation folder.
set(_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME}")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION "${_doc_dir}")
set(_changelog "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
add_custom_command(
  OUTPUT "${_changelog}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
  COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/packaging/changelog" > "${_changelog}"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog"
  VERBATIM)
add_custom_target(pendulo_changelog ALL DEPENDS "${_changelog}")
install(FILES "${_changelog}" DESTINATION "${_doc_dir}")

include(CPack)
