# Cross-builds the programs for Linux on the processor that
# FONTCONV_CROSS_PROCESSOR names (aarch64, s390x, ...) with Debian's
# g++-PROCESSOR-linux-gnu, and runs what the build and the tests start
# under qemu-user with the target's libraries.
if(NOT FONTCONV_CROSS_PROCESSOR)
  message(FATAL_ERROR "FONTCONV_CROSS_PROCESSOR names no processor to build for")
endif()
# The checks CMake compiles read this file again, and need it too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FONTCONV_CROSS_PROCESSOR)
set(triplet ${FONTCONV_CROSS_PROCESSOR}-linux-gnu)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${FONTCONV_CROSS_PROCESSOR})

set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(FONTCONV_QEMU qemu-${FONTCONV_CROSS_PROCESSOR} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FONTCONV_QEMU} -L /usr/${triplet})
