# Copies the file SRC to DST when SRC exists; a missing SRC is not an error.
if(EXISTS "${SRC}" AND NOT IS_DIRECTORY "${SRC}")
  get_filename_component(_d "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${_d}")
  file(COPY_FILE "${SRC}" "${DST}" ONLY_IF_DIFFERENT)
endif()
