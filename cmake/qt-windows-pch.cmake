# Read by the build of Qt for Windows (scripts/build-windows passes it as
# CMAKE_PROJECT_QtBase_INCLUDE). Qt builds its Windows platform plugin without precompiled
# headers, so each of its files parses the same Windows and Qt headers again, most of the
# plugin's build; here they are parsed once for all of them. The headers are guarded, and
# the Windows versions the plugin's files ask for before their first include are those of
# qt_windows.h; the two files that define QT_NO_URL_CAST_FROM_STRING first keep their own
# order.
cmake_language(DEFER CALL karvex_windows_plugin_pch)
function(karvex_windows_plugin_pch)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/src/plugins/platforms/windows)
  set(headers <QtCore/qt_windows.h> <QtGui/private/qguiapplication_p.h>
              <QtGui/qpa/qplatformintegration.h> <QtGui/qpa/qplatformwindow.h>
              <QtGui/private/qwindowsfontdatabase_p.h> ${dir}/qwindowscontext.h
              ${dir}/qwindowswindow.h ${dir}/qwindowsintegration.h)
  foreach(header ${headers})
    set_property(TARGET QWindowsIntegrationPlugin APPEND PROPERTY PRECOMPILE_HEADERS
                 "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  set_source_files_properties(${dir}/qwindowsdialoghelpers.cpp ${dir}/qwindowsservices.cpp
                              DIRECTORY ${dir} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
