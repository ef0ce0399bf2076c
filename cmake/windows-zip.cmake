# Packs the Windows programs into ZIP (cmake -P, from the karvex_zip target): the programs
# stripped, every DLL they and their plugins load that is not part of Windows, the window
# and style plugins, the licences of what ships, and a readme.
#
# In: NAME VERSION WORK ZIP PROGRAMS SEARCH PLUGINS QT STRIP OBJDUMP SOURCE; the lists
# PROGRAMS and SEARCH with | between their items.

cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
string(REPLACE "|" ";" SEARCH "${SEARCH}")
set(stage ${WORK}/${NAME})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${stage}/platforms ${stage}/styles ${stage}/licences)

file(COPY ${PROGRAMS} DESTINATION ${stage})
file(COPY ${PLUGINS}/platforms/qwindows.dll DESTINATION ${stage}/platforms)
file(GLOB styles ${PLUGINS}/styles/*.dll)
file(COPY ${styles} DESTINATION ${stage}/styles)

set(programs)
foreach(p ${PROGRAMS})
  get_filename_component(n ${p} NAME)
  list(APPEND programs ${stage}/${n})
endforeach()
file(GLOB plugins ${stage}/platforms/*.dll ${stage}/styles/*.dll)

# The DLLs they load, and the DLLs those load: each found in our folders, ignoring case as
# Windows does; a DLL that none of them holds belongs to Windows itself.
set(candidates)
foreach(dir ${SEARCH})
  file(GLOB dlls ${dir}/*.dll)
  list(APPEND candidates ${dlls})
endforeach()
set(queue ${programs} ${plugins})
set(found)
while(queue)
  list(POP_FRONT queue binary)
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(line ${imports})
    string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" wanted)
    foreach(candidate ${candidates})
      get_filename_component(n ${candidate} NAME)
      string(TOLOWER "${n}" n)
      if(n STREQUAL wanted)
        if(NOT candidate IN_LIST found)
          list(APPEND found ${candidate})
          list(APPEND queue ${candidate})
        endif()
        break()
      endif()
    endforeach()
  endforeach()
endwhile()
foreach(dll ${found})
  get_filename_component(n ${dll} NAME)
  message(STATUS "ships ${n}")
endforeach()
file(COPY ${found} DESTINATION ${stage} FOLLOW_SYMLINK_CHAIN)

file(GLOB binaries ${stage}/*.exe ${stage}/*.dll ${stage}/*/*.dll)
execute_process(COMMAND ${STRIP} --strip-unneeded ${binaries} COMMAND_ERROR_IS_FATAL ANY)

# Licences: Karvex's own (MIT), Qt's (LGPL 3 or GPL 2, and GPL 3 for parts of its tooling), the licences of the
# code built into its DLLs as Debian's source lists them, and the compiler runtime's, with
# the GCC runtime library exception.
set(licences ${stage}/licences)
file(COPY_FILE ${SOURCE}/LICENSE ${licences}/Karvex-LICENSE.txt)
foreach(text LGPL-3.0-only GPL-3.0-only GPL-2.0-only)
  file(COPY ${QT}/karvex-source/${text}.txt DESTINATION ${licences})
endforeach()
file(COPY_FILE ${QT}/karvex-source/qt6-base.copyright ${licences}/Qt-copyright.txt)
file(COPY_FILE /usr/share/doc/gcc-mingw-w64-base/copyright ${licences}/GCC-runtime-copyright.txt)
file(COPY_FILE /usr/share/doc/mingw-w64-common/copyright
     ${licences}/mingw-w64-runtime-copyright.txt)

# The exact source of that Qt goes beside the zip (scripts/build-windows keeps it with the
# Qt it built), under a name the readme gives.
set(qt_source ${QT}/karvex-source/qt-source.tar.xz)
if(NOT EXISTS ${qt_source})
  message(FATAL_ERROR "${qt_source} is missing: scripts/build-windows writes it")
endif()
get_filename_component(zip_dir ${ZIP} DIRECTORY)
file(REMOVE ${zip_dir}/${NAME}-qt-source.tar.xz)
file(CREATE_LINK ${qt_source} ${zip_dir}/${NAME}-qt-source.tar.xz COPY_ON_ERROR)

# The readme's lines are at most 80 characters: a longer one is broken between words, the
# lines after the break starting with `indent` and the ones before it ending in `tail`.
function(wrap out text indent tail)
  string(LENGTH "${tail}" tail_length)
  math(EXPR room "80 - ${tail_length}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(result "")
  foreach(line IN LISTS lines)
    string(REPLACE " " ";" words "${line}")
    set(current "")
    foreach(word IN LISTS words)
      string(LENGTH "${current} ${word}" length)
      if(current STREQUAL "")
        set(current "${word}")
      elseif(length GREATER room)
        string(APPEND result "${current}${tail}\n")
        set(current "${indent}${word}")
      else()
        string(APPEND current " ${word}")
      endif()
    endforeach()
    string(APPEND result "${current}\n")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

file(READ ${QT}/karvex-source/qt-build.txt qt_build)
wrap(QT_BUILD "${qt_build}" "    " " \\")
file(GLOB dlls RELATIVE ${stage} ${stage}/*.dll)
list(JOIN dlls ", " dlls)
wrap(DLLS "${dlls}" "" "")
string(REGEX REPLACE "\n$" "" DLLS "${DLLS}")
# CRLF throughout: configure_file's NEWLINE_STYLE ends only the template's own lines so,
# not those of the texts put in, so the whole text is converted after.
configure_file(${SOURCE}/cmake/windows-zip-readme.txt.in ${stage}/README.txt @ONLY
               NEWLINE_STYLE LF)
file(READ ${stage}/README.txt readme)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${stage}/README.txt "${readme}")

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${NAME}
                WORKING_DIRECTORY ${WORK} COMMAND_ERROR_IS_FATAL ANY)
