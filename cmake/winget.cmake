# The winget manifests of the release installer, written beside it after each link (and after
# signing, so that the checksum is the signed file's):
#   -DQUOR_DOWNLOAD_URL=<https url>   where the released installer is downloaded from (manifests on)
#   -DQUOR_WINGET_ID=<Publisher.Name> the package identifier (default Lanxiu.QUOR-RDS)
# Without a download address no manifests are written, and old ones are removed.

set(QUOR_DOWNLOAD_URL "" CACHE STRING "Where the released installer is downloaded from (https); with it the build writes winget manifests")
set(QUOR_WINGET_ID "Lanxiu.QUOR-RDS" CACHE STRING "The winget package identifier, Publisher.Package")
set(QUOR_WINGET_DIR ${QUOR_DIST_DIR}/winget)

if(QUOR_DOWNLOAD_URL)
  # winget downloads over https only; a blank or quote would break the manifest's one line.
  if(NOT QUOR_DOWNLOAD_URL MATCHES "^https://[^ \t\"']+$")
    message(FATAL_ERROR "QUOR_DOWNLOAD_URL must be an https:// address without blanks or quotes (got \"${QUOR_DOWNLOAD_URL}\")")
  endif()
  # winget's identifier: two to eight dot-separated parts of 1 to 32 characters, none of them
  # blanks or the characters a file name cannot hold.
  if(NOT QUOR_WINGET_ID MATCHES "^[^. \t\\\\/:*?\"<>|]+(\\.[^. \t\\\\/:*?\"<>|]+)+$")
    message(FATAL_ERROR "QUOR_WINGET_ID must be Publisher.Package, parts joined by dots (got \"${QUOR_WINGET_ID}\")")
  endif()
  string(REPLACE "." ";" parts ${QUOR_WINGET_ID})
  list(LENGTH parts count)
  foreach(part ${parts})
    string(LENGTH "${part}" length)
    if(length GREATER 32 OR count GREATER 8)
      message(FATAL_ERROR "QUOR_WINGET_ID: at most 8 parts of at most 32 characters (got \"${QUOR_WINGET_ID}\")")
    endif()
  endforeach()
endif()

# After each link of the target (and after its signature, when added after quor_sign_after_link).
function(quor_winget_after_link target)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_winget.txt)
  file(CONFIGURE OUTPUT ${stamp} CONTENT "${QUOR_DOWNLOAD_URL}\n${QUOR_WINGET_ID}\n${QUOR_URL_INFO_ABOUT}\n")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${stamp} ${QUOR_ROOT}/cmake/write_winget.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
            -DPROGRAM=$<TARGET_FILE:${target}>
            -DOUTPUT=${QUOR_WINGET_DIR}
            -DURL=${QUOR_DOWNLOAD_URL}
            -DID=${QUOR_WINGET_ID}
            -DVERSION=${QUOR_VERSION}
            -DNAME=${QUOR_PRODUCT_NAME}
            -DPUBLISHER=${QUOR_PUBLISHER}
            -DPUBLISHER_URL=${QUOR_URL_INFO_ABOUT}
            -P ${QUOR_ROOT}/cmake/write_winget.cmake
    VERBATIM)
endfunction()
