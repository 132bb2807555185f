# Configuration checks that stop with a message instead of leaving part of the build out.
#   quor_require_targets(<who> <target>...)      every named target must be defined already
#   quor_require_listed(<list var> <pattern>...)  every file matching a pattern (relative to the
#                                                 current source folder) is in the list: a test
#                                                 or source file that was added but not listed
#                                                 would otherwise never be built

function(quor_require_targets who)
  set(missing "")
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      list(APPEND missing ${target})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "${who} needs ${missing}, which the build has not defined")
  endif()
endfunction()

function(quor_require_listed list_var)
  file(GLOB present CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${ARGN})
  set(unlisted "")
  foreach(file ${present})
    if(NOT file IN_LIST ${list_var})
      list(APPEND unlisted ${file})
    endif()
  endforeach()
  if(unlisted)
    list(JOIN unlisted ", " unlisted)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: not in ${list_var}: ${unlisted}")
  endif()
endfunction()
