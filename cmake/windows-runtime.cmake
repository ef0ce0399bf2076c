# The Windows build with Qt: what the programs load at run time goes beside them in
# ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}, and the target karvex_zip packs the two programs with
# it into karvex-<version>-win64.zip, with the Qt's source beside it.

# The folders the DLLs come from: the Qt for Windows and the cross compiler's runtime.
set(KARVEX_QT_DLL_DIR ${KARVEX_QT_WINDOWS}/bin)
set(KARVEX_QT_PLUGIN_DIR ${KARVEX_QT_WINDOWS}/plugins)
set(karvex_runtime_dirs ${KARVEX_QT_DLL_DIR})
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "the compiler's ${dll} is missing")
  endif()
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(dir ${dir} REALPATH)
  list(APPEND karvex_runtime_dirs ${dir})
  list(APPEND karvex_compiler_dlls ${path})
endforeach()
list(REMOVE_DUPLICATES karvex_runtime_dirs)

# For the programs built here, tests included: every Qt module they link, the platform
# plugins (the window one, and the offscreen one of the tests) and the styles.
set(bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
file(MAKE_DIRECTORY ${bin})
foreach(module Core Gui Widgets Test)
  file(COPY ${KARVEX_QT_DLL_DIR}/Qt6${module}.dll DESTINATION ${bin})
endforeach()
file(COPY ${karvex_compiler_dlls} DESTINATION ${bin} FOLLOW_SYMLINK_CHAIN)
file(COPY ${KARVEX_QT_PLUGIN_DIR}/platforms/qwindows.dll
          ${KARVEX_QT_PLUGIN_DIR}/platforms/qoffscreen.dll DESTINATION ${bin}/platforms)
file(GLOB style_plugins ${KARVEX_QT_PLUGIN_DIR}/styles/*.dll)
file(COPY ${style_plugins} DESTINATION ${bin}/styles)

# The zip, remade whenever a program changes. Lists go to the script with | between items.
list(JOIN karvex_runtime_dirs "|" karvex_search)
set(KARVEX_ZIP ${CMAKE_BINARY_DIR}/karvex-${PROJECT_VERSION}-win64.zip)
# The exact source of the Qt it carries, beside it.
set(KARVEX_QT_SOURCE ${CMAKE_BINARY_DIR}/karvex-${PROJECT_VERSION}-win64-qt-source.tar.xz)
add_custom_command(
  OUTPUT ${KARVEX_ZIP}
  COMMAND
    ${CMAKE_COMMAND} -DNAME=karvex-${PROJECT_VERSION}-win64 -DVERSION=${PROJECT_VERSION}
    -DWORK=${CMAKE_BINARY_DIR}/zip -DZIP=${KARVEX_ZIP}
    "-DPROGRAMS=$<TARGET_FILE:karvex>|$<TARGET_FILE:karvex-report>"
    "-DSEARCH=${karvex_search}" -DPLUGINS=${KARVEX_QT_PLUGIN_DIR}
    -DQT=${KARVEX_QT_WINDOWS} -DSTRIP=${CMAKE_STRIP} -DOBJDUMP=${CMAKE_OBJDUMP}
    -DSOURCE=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/windows-zip.cmake
  BYPRODUCTS ${KARVEX_QT_SOURCE}
  DEPENDS karvex karvex-report ${PROJECT_SOURCE_DIR}/cmake/windows-zip.cmake
          ${PROJECT_SOURCE_DIR}/cmake/windows-zip-readme.txt.in
          ${KARVEX_QT_WINDOWS}/karvex-source/qt-source.tar.xz
  COMMENT "Packing ${KARVEX_ZIP}"
  VERBATIM)
add_custom_target(karvex_zip ALL DEPENDS ${KARVEX_ZIP})
