# Third-party libraries, the same targets in the native and in the Windows build:
#   quor::zlib, quor::minizip (unzip interface), quor::stb (header include dir), GTest::gtest(_main)
# and, in the Windows build only, quor::libdeflate (whole-buffer inflate and CRC-32);
# quor::unibreak (the Unicode line-breaking algorithm) in both.

if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)  # linked in: the installer needs no DLL beside it
endif()
find_package(ZLIB REQUIRED)
add_library(quor_zlib INTERFACE)
target_link_libraries(quor_zlib INTERFACE ZLIB::ZLIB)
add_library(quor::zlib ALIAS quor_zlib)

if(WIN32)
  # Debian has no mingw minizip: scripts/setup.sh copies unzip.c/ioapi.c from Debian's zlib sources.
  set(QUOR_MINIZIP_DIR ${QUOR_ROOT}/third_party/minizip)
  if(NOT EXISTS ${QUOR_MINIZIP_DIR}/minizip/unzip.c)
    message(FATAL_ERROR "minizip sources missing: run scripts/setup.sh")
  endif()
  add_library(quor_minizip STATIC ${QUOR_MINIZIP_DIR}/minizip/unzip.c ${QUOR_MINIZIP_DIR}/minizip/ioapi.c)
  target_include_directories(quor_minizip SYSTEM PUBLIC ${QUOR_MINIZIP_DIR})
  target_compile_definitions(quor_minizip PRIVATE NOUNCRYPT)
  target_compile_options(quor_minizip PRIVATE -w)
  target_link_libraries(quor_minizip PUBLIC quor::zlib)
else()
  find_path(QUOR_MINIZIP_INCLUDE minizip/unzip.h REQUIRED)
  find_library(QUOR_MINIZIP_LIB minizip REQUIRED)
  add_library(quor_minizip INTERFACE)
  target_include_directories(quor_minizip SYSTEM INTERFACE ${QUOR_MINIZIP_INCLUDE})
  target_link_libraries(quor_minizip INTERFACE ${QUOR_MINIZIP_LIB} quor::zlib)
endif()
add_library(quor::minizip ALIAS quor_minizip)

if(WIN32)
  # Debian has no mingw libdeflate: scripts/setup.sh copies its sources from Debian's source
  # package. Only the decompressor and the checksum are built.
  set(QUOR_LIBDEFLATE_DIR ${QUOR_ROOT}/third_party/libdeflate)
  if(NOT EXISTS ${QUOR_LIBDEFLATE_DIR}/libdeflate.h)
    message(FATAL_ERROR "libdeflate sources missing: run scripts/setup.sh")
  endif()
  add_library(quor_libdeflate STATIC
    ${QUOR_LIBDEFLATE_DIR}/lib/deflate_decompress.c ${QUOR_LIBDEFLATE_DIR}/lib/crc32.c
    ${QUOR_LIBDEFLATE_DIR}/lib/utils.c ${QUOR_LIBDEFLATE_DIR}/lib/x86/cpu_features.c)
  target_include_directories(quor_libdeflate SYSTEM PUBLIC ${QUOR_LIBDEFLATE_DIR})
  target_compile_options(quor_libdeflate PRIVATE -O2 -w)
  add_library(quor::libdeflate ALIAS quor_libdeflate)
endif()

if(WIN32)
  # Debian has no mingw libunibreak: scripts/setup.sh copies its sources from Debian's source
  # package. Only the line breaking is built.
  set(QUOR_LIBUNIBREAK_DIR ${QUOR_ROOT}/third_party/libunibreak/src)
  if(NOT EXISTS ${QUOR_LIBUNIBREAK_DIR}/linebreak.h)
    message(FATAL_ERROR "libunibreak sources missing: run scripts/setup.sh")
  endif()
  add_library(quor_unibreak STATIC ${QUOR_LIBUNIBREAK_DIR}/linebreak.c
    ${QUOR_LIBUNIBREAK_DIR}/linebreakdata.c ${QUOR_LIBUNIBREAK_DIR}/linebreakdef.c
    ${QUOR_LIBUNIBREAK_DIR}/unibreakdef.c ${QUOR_LIBUNIBREAK_DIR}/eastasianwidthdef.c)
  target_include_directories(quor_unibreak SYSTEM PUBLIC ${QUOR_LIBUNIBREAK_DIR})
  target_compile_options(quor_unibreak PRIVATE -O2 -w)
  add_library(quor::unibreak ALIAS quor_unibreak)
else()
  find_path(QUOR_UNIBREAK_INCLUDE linebreak.h REQUIRED)
  find_library(QUOR_UNIBREAK_LIB unibreak REQUIRED)
  add_library(quor_unibreak INTERFACE)
  target_include_directories(quor_unibreak SYSTEM INTERFACE ${QUOR_UNIBREAK_INCLUDE})
  target_link_libraries(quor_unibreak INTERFACE ${QUOR_UNIBREAK_LIB})
  add_library(quor::unibreak ALIAS quor_unibreak)
endif()

# stb is header-only; copy the headers we use so that the mingw build never sees /usr/include.
set(QUOR_STB_DIR ${CMAKE_BINARY_DIR}/stb_include)
foreach(h stb_image.h stb_image_write.h stb_truetype.h)
  configure_file(/usr/include/stb/${h} ${QUOR_STB_DIR}/stb/${h} COPYONLY)
endforeach()
add_library(quor_stb INTERFACE)
target_include_directories(quor_stb SYSTEM INTERFACE ${QUOR_STB_DIR})
add_library(quor::stb ALIAS quor_stb)

# GoogleTest from the sources Debian installs, built with whichever toolchain is active.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
