# Where the installer's payload archive comes from, when a release engineer provides it:
#   -DQUOR_PAYLOAD_ZIP=<archive>  that archive, byte for byte
#   -DQUOR_PAYLOAD_DIR=<folder>   every file below that folder, packed like the product's payload
# Needs Python3_EXECUTABLE and QUOR_ROOT.
set(QUOR_PAYLOAD_ZIP "" CACHE FILEPATH "A ready payload archive, embedded byte for byte")
set(QUOR_PAYLOAD_DIR "" CACHE PATH "A folder whose files make up the payload archive")
set(QUOR_PAYLOAD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR})

# Adds <target>, which writes the given payload to <output>. Sets <found_var> to FALSE when
# neither option is set (the caller then makes a payload of its own). STALE names a file made
# from the payload (the release installer): it is removed before a new payload is taken, so that
# a payload refused by its check leaves no program with the old one under that name.
function(quor_add_given_payload target output found_var)
  cmake_parse_arguments(P "" "STALE" "" ${ARGN})
  set(unpublish "")
  if(P_STALE)
    set(unpublish COMMAND ${CMAKE_COMMAND} -E rm -f ${P_STALE})
  endif()
  if(QUOR_PAYLOAD_ZIP AND QUOR_PAYLOAD_DIR)
    message(FATAL_ERROR "Give either QUOR_PAYLOAD_ZIP or QUOR_PAYLOAD_DIR, not both.")
  endif()
  if(QUOR_PAYLOAD_ZIP)
    _quor_payload_from_zip(${target} ${output} ${QUOR_PAYLOAD_ZIP} "${unpublish}")
  elseif(QUOR_PAYLOAD_DIR)
    _quor_payload_from_dir(${target} ${output} ${QUOR_PAYLOAD_DIR} "${unpublish}")
  else()
    set(${found_var} FALSE PARENT_SCOPE)
    return()
  endif()
  set(${found_var} TRUE PARENT_SCOPE)
endfunction()

function(_quor_payload_from_zip target output zip unpublish)
  if(NOT EXISTS ${zip} OR IS_DIRECTORY ${zip})
    message(FATAL_ERROR "QUOR_PAYLOAD_ZIP: no such file: ${zip}")
  endif()
  message(STATUS "Payload: the archive ${zip}, as it is")
  # Checked before it is copied, so that a wrong file stops the build instead of shipping an
  # installer that cannot extract anything.
  add_custom_command(OUTPUT ${output}
    ${unpublish}
    COMMAND ${Python3_EXECUTABLE} ${QUOR_PAYLOAD_SCRIPTS}/check_payload.py ${zip}
    COMMAND ${CMAKE_COMMAND} -E copy ${zip} ${output}
    DEPENDS ${zip} ${QUOR_PAYLOAD_SCRIPTS}/check_payload.py
    COMMENT "Taking the payload archive ${zip}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

function(_quor_payload_from_dir target output dir unpublish)
  if(NOT IS_DIRECTORY ${dir})
    message(FATAL_ERROR "QUOR_PAYLOAD_DIR: no such folder: ${dir}")
  endif()
  # Looked at again on every build, so that files added to the folder are packed too.
  file(GLOB_RECURSE names CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
  if(NOT names)
    message(FATAL_ERROR "QUOR_PAYLOAD_DIR: the folder ${dir} holds no files")
  endif()
  list(SORT names)
  list(LENGTH names count)
  message(STATUS "Payload: the ${count} files of ${dir}")
  list(JOIN names "\n" manifest)
  file(GENERATE OUTPUT ${output}.list CONTENT "${manifest}\n")
  list(TRANSFORM names PREPEND ${dir}/ OUTPUT_VARIABLE files)
  add_custom_command(OUTPUT ${output}
    ${unpublish}
    COMMAND ${Python3_EXECUTABLE} ${QUOR_ROOT}/tools/mkzip.py --output ${output}
            --method deflate --host 0 --external-attr 0x20 --ntfs-extra
            --base ${dir} --list ${output}.list
    COMMAND ${Python3_EXECUTABLE} ${QUOR_PAYLOAD_SCRIPTS}/check_payload.py ${output}
    DEPENDS ${files} ${output}.list ${QUOR_ROOT}/tools/mkzip.py
            ${QUOR_PAYLOAD_SCRIPTS}/check_payload.py
    COMMENT "Packing the payload folder ${dir}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
