# The Windows programs' resources: the icon (resources/karvex.ico, drawn by
# resources/draw_pictures.cpp), a version resource from project()'s version, and a
# manifest. One .rc and one manifest per program, made from the templates in
# resources/windows.
enable_language(RC)

function(karvex_windows_resources target name description)
  set(KARVEX_RC_NAME ${name})
  set(KARVEX_RC_FILE ${name}.exe)
  set(KARVEX_RC_DESCRIPTION ${description})
  set(KARVEX_RC_ICON ${PROJECT_SOURCE_DIR}/resources/karvex.ico)
  set(dir ${CMAKE_BINARY_DIR}/windows-resources/${name})
  set(KARVEX_RC_MANIFEST ${dir}/${name}.exe.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.manifest.in
                 ${KARVEX_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in ${dir}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/${name}.rc)
  # windres reads the icon and the manifest; a change of either remakes the resources.
  set_source_files_properties(${dir}/${name}.rc PROPERTIES
                              OBJECT_DEPENDS "${KARVEX_RC_ICON};${KARVEX_RC_MANIFEST}")
endfunction()

karvex_windows_resources(karvex karvex "Karvex, a viewer of a mailer's session log")
karvex_windows_resources(karvex-report karvex-report
                         "Karvex report, the sessions of a mailer's log as text")
