# The Debian package of the viewer and the report command: scripts/package builds it from
# the "package" preset (a release build with /usr as its prefix) into build/package/.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME karvex)
set(CPACK_PACKAGE_VENDOR Quillbeck)
set(CPACK_PACKAGE_CONTACT "Mirela Tovarny <mirela.tovarny@quillbeck.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for a mailer's session log")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/quillbeck/karvex)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# The long description under the summary; CPack indents its lines as dpkg wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Karvex cuts the session log that a mailer appends to for every call into
sessions and shows one row per session: failed sessions in red, plain
successful ones in green, a padlock for password-protected ones. The raw text
of a session opens in a window of its own, and sessions the mailer appends
appear while the log is shown. karvex-report prints the same sessions as a
table, tab-separated text or JSON lines for scripts. The log is only read.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link decide the dependencies, with the versions Debian's own
# packages declare for them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its windowing plugin at run time, so no link names it; without it the viewer
# cannot open a window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Reproducible: the staged files' times are SOURCE_DATE_EPOCH's (the packer takes its own
# times from it too), and the programs hold no path of the build (KARVEX_REPRODUCIBLE).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package-times.cmake)

include(CPack)
