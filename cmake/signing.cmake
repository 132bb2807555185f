# Authenticode signing of the release installer, with osslsigncode after linking:
#   -DQUOR_SIGN_PKCS12=<file.p12>           the certificate with its private key (signing on)
#   -DQUOR_SIGN_PASSWORD_FILE=<file>        its password, the first line of the file
#   -DQUOR_SIGN_TIMESTAMP_URL=<url>         optional: an RFC 3161 time-stamp server
# The password is never put on a command line or into the cache: only the file's name is.

set(QUOR_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file to sign the installer with (empty: unsigned)")
set(QUOR_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the PKCS#12 password")
set(QUOR_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server for the signature (optional)")

if(QUOR_SIGN_PKCS12)
  if(NOT EXISTS ${QUOR_SIGN_PKCS12})
    message(FATAL_ERROR "QUOR_SIGN_PKCS12: no such file: ${QUOR_SIGN_PKCS12}")
  endif()
  if(NOT QUOR_SIGN_PASSWORD_FILE OR NOT EXISTS ${QUOR_SIGN_PASSWORD_FILE})
    message(FATAL_ERROR "QUOR_SIGN_PKCS12 needs QUOR_SIGN_PASSWORD_FILE, the file holding its password")
  endif()
  find_program(QUOR_OSSLSIGNCODE osslsigncode)
  if(NOT QUOR_OSSLSIGNCODE)
    message(FATAL_ERROR "signing needs osslsigncode: run scripts/setup.sh")
  endif()
endif()

# Signs the target's program in place after each link. A failed signature fails the build and
# removes the unsigned program, so nothing unsigned is ever left under the release name.
# The program is linked again whenever the signing settings or the certificate change, so that
# turning signing on (or off) in an existing build tree never leaves a stale program behind.
function(quor_sign_after_link target)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_signing.txt)
  file(CONFIGURE OUTPUT ${stamp} CONTENT "${QUOR_SIGN_PKCS12}\n${QUOR_SIGN_PASSWORD_FILE}\n${QUOR_SIGN_TIMESTAMP_URL}\n")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${stamp})
  if(NOT QUOR_SIGN_PKCS12)
    return()
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${QUOR_SIGN_PKCS12} ${QUOR_SIGN_PASSWORD_FILE})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
            -DOSSLSIGNCODE=${QUOR_OSSLSIGNCODE}
            -DPKCS12=${QUOR_SIGN_PKCS12}
            -DPASSWORD_FILE=${QUOR_SIGN_PASSWORD_FILE}
            -DTIMESTAMP_URL=${QUOR_SIGN_TIMESTAMP_URL}
            -DURL=${QUOR_URL_INFO_ABOUT}
            -DPROGRAM=$<TARGET_FILE:${target}>
            -P ${QUOR_ROOT}/cmake/sign.cmake
    VERBATIM)
endfunction()
