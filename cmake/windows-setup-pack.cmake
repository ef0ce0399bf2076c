# Makes the setup program from the zip's unpacked folder (cmake -P, from the karvex_setup
# target): the lists of what to install and what to remove, then makensis on
# resources/windows/installer.nsi.
#
# In: STAGE (the folder), VERSION, SOURCE, WORK, SETUP (the .exe to write), MAKENSIS.

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Every file by its folder, in NSIS's own words; the uninstaller removes exactly these,
# then the folders they were in, deepest first, each only if it is empty.
file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
set(install "")
set(uninstall "")
set(dirs "")
set(current "-")
foreach(f ${files})
  get_filename_component(dir ${f} DIRECTORY)
  string(REPLACE "/" "\\" wdir "${dir}")
  string(REPLACE "/" "\\" wf "${f}")
  if(NOT dir STREQUAL current)
    if(dir STREQUAL "")
      string(APPEND install "SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install "SetOutPath \"$INSTDIR\\${wdir}\"\n")
      list(APPEND dirs ${dir})
    endif()
    set(current ${dir})
  endif()
  string(APPEND install "File \"${STAGE}/${f}\"\n")
  string(APPEND uninstall "Delete \"$INSTDIR\\${wf}\"\n")
endforeach()
# Parents of nested folders too, then the longest names first.
set(all_dirs "")
foreach(dir ${dirs})
  while(NOT dir STREQUAL "")
    list(APPEND all_dirs ${dir})
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES all_dirs)
list(SORT all_dirs ORDER DESCENDING)
foreach(dir ${all_dirs})
  string(REPLACE "/" "\\" wdir "${dir}")
  string(APPEND uninstall "RMDir \"$INSTDIR\\${wdir}\"\n")
endforeach()
string(APPEND install "SetOutPath \"$INSTDIR\"\n")
file(WRITE ${WORK}/files.nsh "${install}")
file(WRITE ${WORK}/unfiles.nsh "${uninstall}")

file(REMOVE ${SETUP})
execute_process(
  COMMAND ${MAKENSIS} -V2 -NOCD -DVERSION=${VERSION} -DSTAGE=${STAGE} -DFILES=${WORK}/files.nsh
          -DUNFILES=${WORK}/unfiles.nsh -DICON=${SOURCE}/resources/karvex.ico
          -DOUTFILE=${SETUP} ${SOURCE}/resources/windows/installer.nsi
  WORKING_DIRECTORY ${WORK} COMMAND_ERROR_IS_FATAL ANY)
