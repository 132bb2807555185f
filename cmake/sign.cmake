# Signs PROGRAM in place (cmake -P, from quor_sign_after_link). The signature goes to a temporary
# file first; only a complete one replaces the program. On any failure the program is deleted.
set(signed ${PROGRAM}.signing)
file(REMOVE ${signed})

set(args sign -pkcs12 ${PKCS12} -readpass ${PASSWORD_FILE} -h sha256 -n "澜岫穿透安装程序")
if(URL)
  list(APPEND args -i ${URL})
endif()
if(TIMESTAMP_URL)
  list(APPEND args -ts ${TIMESTAMP_URL})
endif()
list(APPEND args -in ${PROGRAM} -out ${signed})

execute_process(COMMAND ${OSSLSIGNCODE} ${args} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS ${signed})
  file(REMOVE ${signed} ${PROGRAM})
  message(FATAL_ERROR "signing ${PROGRAM} failed; the unsigned program was removed:\n${output}")
endif()
file(RENAME ${signed} ${PROGRAM})
