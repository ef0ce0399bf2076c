# The setup program, karvex-<version>-setup.exe beside the zip, made from the zip's folder
# with Debian's NSIS (cmake/windows-setup-pack.cmake, resources/windows/installer.nsi).
find_program(KARVEX_MAKENSIS makensis REQUIRED)
set(KARVEX_SETUP ${CMAKE_BINARY_DIR}/karvex-${PROJECT_VERSION}-setup.exe)
add_custom_command(
  OUTPUT ${KARVEX_SETUP}
  COMMAND
    ${CMAKE_COMMAND} -DSTAGE=${CMAKE_BINARY_DIR}/zip/karvex-${PROJECT_VERSION}-win64
    -DVERSION=${PROJECT_VERSION} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/setup
    -DSETUP=${KARVEX_SETUP} -DMAKENSIS=${KARVEX_MAKENSIS}
    -P ${PROJECT_SOURCE_DIR}/cmake/windows-setup-pack.cmake
  DEPENDS ${KARVEX_ZIP} ${PROJECT_SOURCE_DIR}/cmake/windows-setup-pack.cmake
          ${PROJECT_SOURCE_DIR}/resources/windows/installer.nsi
          ${PROJECT_SOURCE_DIR}/resources/karvex.ico
  COMMENT "Making ${KARVEX_SETUP}"
  VERBATIM)
add_custom_target(karvex_setup ALL DEPENDS ${KARVEX_SETUP})
