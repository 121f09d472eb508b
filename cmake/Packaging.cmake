# Installation and packages, included at the end of the top-level
# CMakeLists.txt.
#
#   cmake --install BUILD_DIR [--prefix DIR]   (DESTDIR is honoured)
#   cd BUILD_DIR && cpack                      (a .deb, or a .zip for Windows)
#
# A POSIX build installs in the GNU layout (GNUInstallDirs): the programs in
# bin/, their manual pages in share/man/man1/, the README and the licence in
# share/doc/kelvo2bin/; CPack makes a Debian package of that, its
# dependencies computed by dpkg-shlibdeps (package dpkg-dev).
#
# A Windows build installs flat (KELVO_FLAT_INSTALL, on for Windows), for a
# .zip that is unpacked and run: the two .exe files beside README.txt,
# LICENSE.txt and the manual pages as plain text (kelvo2bin.txt,
# kelvostat.txt), all with CR LF line ends. The pages are rendered at build
# time with groff, or else mandoc; with neither, the .1 sources are shipped as
# they are.
#
# The version is the project's (project(... VERSION ...)); nothing here
# repeats it.
#
# Run as a script, this file writes one of those texts:
#   cmake -DKELVO_TEXT_IN=IN -DKELVO_TEXT_OUT=OUT [-DKELVO_GROFF=PATH |
#         -DKELVO_MANDOC=PATH] -P cmake/Packaging.cmake
# renders the manual page IN when a formatter is given, else copies the text
# IN, and writes it to OUT with CR LF line ends.

if(CMAKE_SCRIPT_MODE_FILE)
  if(KELVO_GROFF OR KELVO_MANDOC)
    if(KELVO_GROFF)
      # Plain ASCII: no escape sequences (-c) and no overstriking for bold,
      # underline or anything else (-b, -u, -o).
      set(command ${KELVO_GROFF} -man -Tascii -P-c -P-b -P-u -P-o ${KELVO_TEXT_IN})
    else()
      set(command ${KELVO_MANDOC} -T ascii ${KELVO_TEXT_IN})
    endif()
    execute_process(COMMAND ${command}
      OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR text STREQUAL "")
      message(FATAL_ERROR "${KELVO_TEXT_IN} could not be rendered (${result}): ${errors}")
    endif()
    # mandoc overstrikes bold and underlined letters: a character and a
    # backspace before the one shown.
    string(ASCII 8 backspace)
    string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
  else()
    file(READ ${KELVO_TEXT_IN} text)
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${KELVO_TEXT_OUT} "${text}")
  return()
endif()

include(GNUInstallDirs)

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH kelvo_root)

set(kelvo_programs kelvo2bin)
set(kelvo_man_pages ${kelvo_root}/man/kelvo2bin.1)
if(TARGET kelvostat)
  list(APPEND kelvo_programs kelvostat)
  list(APPEND kelvo_man_pages ${kelvo_root}/man/kelvostat.1)
endif()

option(KELVO_DEBIAN_LAYOUT
  "Install as the Debian package holds it: compressed manual pages, doc/copyright" OFF)
option(KELVO_FLAT_INSTALL
  "Install everything into the prefix itself, as the Windows .zip holds it" ${WIN32})

if(NOT KELVO_FLAT_INSTALL)
  install(TARGETS ${kelvo_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${kelvo_root}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(KELVO_DEBIAN_LAYOUT)
    # As Debian's policy has it: the manual pages compressed with gzip -9n
    # (no name, no time, so that a build again is alike), and the licence
    # as doc/kelvo2bin/copyright in the machine-readable form.
    find_program(KELVO_GZIP gzip REQUIRED)
    set(kelvo_deb_dir ${CMAKE_BINARY_DIR}/package-deb)
    set(kelvo_deb_files)
    foreach(page IN LISTS kelvo_man_pages)
      cmake_path(GET page FILENAME name)
      add_custom_command(
        OUTPUT ${kelvo_deb_dir}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${kelvo_deb_dir}
        COMMAND ${KELVO_GZIP} -9n -c ${page} > ${kelvo_deb_dir}/${name}.gz
        DEPENDS ${page}
        COMMENT "Compressing ${name} for the package")
      list(APPEND kelvo_deb_files ${kelvo_deb_dir}/${name}.gz)
      install(FILES ${kelvo_deb_dir}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
    # The licence's own words, from its grant on, indented as the format
    # wants them, a blank line as " .".
    file(READ ${kelvo_root}/LICENSE kelvo_license)
    string(FIND "${kelvo_license}" "Permission is hereby granted" kelvo_grant)
    string(SUBSTRING "${kelvo_license}" ${kelvo_grant} -1 kelvo_license)
    string(REGEX REPLACE "\n+$" "" kelvo_license "${kelvo_license}")
    string(REGEX REPLACE "\n\n" "\n.\n" kelvo_license "${kelvo_license}")
    string(REGEX REPLACE "\n" "\n " kelvo_license "${kelvo_license}")
    file(WRITE ${kelvo_deb_dir}/copyright
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
      "Upstream-Name: kelvo2bin\n"
      "\n"
      "Files: *\n"
      "Copyright: 2026 the kelvo2bin developers\n"
      "License: Expat\n"
      " ${kelvo_license}\n")
    add_custom_target(kelvo_deb_files ALL DEPENDS ${kelvo_deb_files})
    install(FILES ${kelvo_deb_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    install(FILES ${kelvo_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${kelvo_root}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
else()
  find_program(KELVO_GROFF groff)
  find_program(KELVO_MANDOC mandoc)
  set(kelvo_texts_dir ${CMAKE_BINARY_DIR}/package-texts)
  set(kelvo_formatter)
  if(KELVO_GROFF)
    set(kelvo_formatter -DKELVO_GROFF=${KELVO_GROFF})
  elseif(KELVO_MANDOC)
    set(kelvo_formatter -DKELVO_MANDOC=${KELVO_MANDOC})
  else()
    message(STATUS "Neither groff nor mandoc found: the package holds the manual page sources")
  endif()

  # Pairs of source and name in the package.
  set(kelvo_texts ${kelvo_root}/README.md README.txt ${kelvo_root}/LICENSE LICENSE.txt)
  foreach(page IN LISTS kelvo_man_pages)
    cmake_path(GET page STEM name)
    if(kelvo_formatter)
      list(APPEND kelvo_texts ${page} ${name}.txt)
    else()
      install(FILES ${page} DESTINATION .)
    endif()
  endforeach()

  set(kelvo_text_files)
  while(kelvo_texts)
    list(POP_FRONT kelvo_texts source name)
    set(formatter)
    if(source MATCHES "\\.1$")
      set(formatter ${kelvo_formatter})
    endif()
    add_custom_command(
      OUTPUT ${kelvo_texts_dir}/${name}
      COMMAND ${CMAKE_COMMAND} -DKELVO_TEXT_IN=${source} -DKELVO_TEXT_OUT=${kelvo_texts_dir}/${name}
              ${formatter} -P ${CMAKE_CURRENT_LIST_FILE}
      DEPENDS ${source} ${CMAKE_CURRENT_LIST_FILE}
      COMMENT "Writing ${name} for the package"
      VERBATIM)
    list(APPEND kelvo_text_files ${kelvo_texts_dir}/${name})
  endwhile()
  add_custom_target(kelvo_package_texts ALL DEPENDS ${kelvo_text_files})

  install(TARGETS ${kelvo_programs} RUNTIME DESTINATION .)
  install(FILES ${kelvo_text_files} DESTINATION .)
endif()

# The packages.
set(CPACK_PACKAGE_NAME kelvo2bin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the kelvo2bin developers")
set(CPACK_PACKAGE_CONTACT "kelvo2bin developers <kelvo2bin@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert FidoNet mailer session logs into a binary log")
set(CPACK_PACKAGE_DESCRIPTION
  "kelvo2bin reads the text logs a FidoNet mailer writes of its IP and modem
sessions, reduces every session to a 28-byte record (remote address, start,
duration, bytes and files each way, flags) and writes the records of all
logs, sorted, to one binary log for IP and modem statistics. kelvostat lists
binary logs, sums them up per remote node or net, per hour, day, week, month
or year, merges them into histories, and makes reports of them to post in an
echo area or to publish as a web page.")
set(CPACK_RESOURCE_FILE_LICENSE ${kelvo_root}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${kelvo_root}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # kelvo2bin-VERSION-win64.zip, or win32 for the 32-bit build; its files at
  # its top, so that unpacked into C:\KELVO they stand as the README runs
  # them.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(CMAKE_CROSSCOMPILING)
    # A cross build's package is of the target's architecture, and
    # dpkg-shlibdeps reads its programs with the target's objdump and finds
    # their libraries in the target's multiarch folders (libc6:ARCH,
    # libstdc++6:ARCH, zlib1g:ARCH installed), as DEB_HOST_ARCH tells it;
    # cpack sets that when it reads the file named here.
    set(kelvo_deb_architectures aarch64 arm64 arm armhf s390x s390x x86_64 amd64 x86 i386)
    list(FIND kelvo_deb_architectures ${CMAKE_SYSTEM_PROCESSOR} kelvo_at)
    if(kelvo_at EQUAL -1)
      message(FATAL_ERROR "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    math(EXPR kelvo_at "${kelvo_at} + 1")
    list(GET kelvo_deb_architectures ${kelvo_at} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    set(kelvo_cpack_host ${CMAKE_BINARY_DIR}/CPackTargetArchitecture.cmake)
    file(WRITE ${kelvo_cpack_host} "set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})\n")
    set(CPACK_PROJECT_CONFIG_FILE ${kelvo_cpack_host})
  endif()
endif()

include(CPack)
