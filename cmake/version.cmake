# The product version: one build setting from which the registry values, the version marker, the
# manifest's assembly version and the version resource are all made.
#   QUOR_VERSION          the setting, MAJOR.MINOR.PATCH (default 4.1.1)
#   QUOR_VERSION_QUAD     4.1.1.0, for the manifest and the version resource's texts
#   QUOR_VERSION_COMMAS   4,1,1,0, for the version resource's numbers
#   QUOR_VERSION_DIGITS   411, the version marker's content
#   QUOR_PRODUCT_NAME, QUOR_PUBLISHER  the uninstall entry's DisplayName and Publisher
#   QUOR_GENERATED_MANIFEST, and the target quor_version with the header quor_version.h

set(QUOR_VERSION 4.1.1 CACHE STRING "The product version, MAJOR.MINOR.PATCH")

# The names the uninstall entry shows, which the package manifests repeat: one place for both.
# The uninstall entry's key is named after the product too.
set(QUOR_PRODUCT_NAME "澜岫穿透")
set(QUOR_PUBLISHER "澜岫科技")

# Each part becomes a 16-bit word of the version resource; leading zeros would give a marker
# and a resource that disagree with the registry's text.
if(NOT QUOR_VERSION MATCHES "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$")
  message(FATAL_ERROR "QUOR_VERSION must be MAJOR.MINOR.PATCH with plain decimal numbers, e.g. 4.1.1 (got \"${QUOR_VERSION}\")")
endif()
set(QUOR_VERSION_PARTS ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
foreach(part ${QUOR_VERSION_PARTS})
  if(part GREATER 65535)
    message(FATAL_ERROR "QUOR_VERSION: each part must be at most 65535 (got \"${QUOR_VERSION}\")")
  endif()
endforeach()
set(QUOR_VERSION_QUAD ${QUOR_VERSION}.0)
string(REPLACE "." "," QUOR_VERSION_COMMAS ${QUOR_VERSION_QUAD})
string(REPLACE "." "" QUOR_VERSION_DIGITS ${QUOR_VERSION})

set(QUOR_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${QUOR_ROOT}/cmake/quor_version.h.in ${QUOR_GENERATED_DIR}/quor_version.h @ONLY)
set(QUOR_GENERATED_MANIFEST ${QUOR_GENERATED_DIR}/app.manifest)
configure_file(${QUOR_ROOT}/app/res/app.manifest ${QUOR_GENERATED_MANIFEST} @ONLY)

add_library(quor_version INTERFACE)
target_include_directories(quor_version INTERFACE ${QUOR_GENERATED_DIR})
