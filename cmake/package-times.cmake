# Run by CPack between staging the files and packing them (CPACK_PRE_BUILD_SCRIPTS): every
# staged file and folder gets the time SOURCE_DATE_EPOCH names (scripts/package takes it
# from the commit), so two builds of one commit pack the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
find_program(TOUCH touch REQUIRED)
find_program(FIND find REQUIRED)
execute_process(
  COMMAND ${FIND} ${CPACK_TEMPORARY_INSTALL_DIRECTORY} -exec ${TOUCH} -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
  COMMAND_ERROR_IS_FATAL ANY)
