# What `cmake --install` puts in place, and the packages CPack makes of the
# same files (`cmake --build BUILD --target package`, or `cpack -G DEB` in a
# Linux build directory):
#   Linux:   the binary, the man page, the README and the demo board under
#            share/doc/drvn; the package is drvn_VERSION_ARCH.deb.
#   Windows: drvn.exe, the man page as text (rendered with groff at build
#            time), a README for Windows and the demo board, in one folder;
#            the package is drvn-VERSION-win64.zip.
include(GNUInstallDirs)

# The demo board as committed, not the lists that runs in the source tree
# have written into it.
set(drvn_demo_excludes PATTERN .gitignore EXCLUDE PATTERN TOPTEN.ASC EXCLUDE)

set(CPACK_PACKAGE_NAME drvn)
set(CPACK_PACKAGE_VENDOR "DRVN")
set(CPACK_PACKAGE_CONTACT "DRVN maintainers <maintainers@users.noreply.c-seed-e1f2f212.example>"
    CACHE STRING "The packages' maintainer, as Name <address>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "most downloaded files lister for the Renegade BBS")
set(CPACK_PACKAGE_DESCRIPTION
    "DRVN reads the data files of a Renegade bulletin-board system
(RENEGADE.DAT, FBASES.DAT, each file base's .DIR file and EXTENDED.DAT)
and writes a display file in the BBS's pipe colour codes that lists the
most downloaded files, for the board's callers to see; the same list also
as a web page or as JSON. It only reads the BBS's data files and is made
to run from a nightly schedule. A small demo board is in
/usr/share/doc/drvn/demo.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS drvn RUNTIME DESTINATION .)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/docs/README-windows.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  find_program(DRVN_GROFF groff)
  if(DRVN_GROFF)
    set(drvn_man_text ${CMAKE_BINARY_DIR}/drvn.txt)
    add_custom_command(
      OUTPUT ${drvn_man_text}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${DRVN_GROFF} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/docs/drvn.1
              -DOUTPUT=${drvn_man_text} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_text.cmake
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/drvn.1 ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_text.cmake
      COMMENT "Rendering the man page as text (drvn.txt)")
    add_custom_target(drvn_man_text ALL DEPENDS ${drvn_man_text})
    install(FILES ${drvn_man_text} DESTINATION .)
  else()
    # drvn.exe builds without it; the package would lack the manual.
    message(STATUS "groff not found: the man page as text, and so the package, cannot be made (apt-get install groff-base)")
    install(CODE "message(FATAL_ERROR \"drvn.txt, the man page as text, needs groff: apt-get install groff-base, then configure again\")")
  endif()
  install(DIRECTORY demo/ DESTINATION demo ${drvn_demo_excludes})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME drvn-${PROJECT_VERSION}-win64)
else()
  install(TARGETS drvn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES docs/drvn.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY demo/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/demo ${drvn_demo_excludes})
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # The libraries the binary links, with their versions, from dpkg-shlibdeps
  # (dpkg-dev) where it is at hand; else named here.
  find_program(DRVN_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(DRVN_FILE file)
  if(DRVN_DPKG_SHLIBDEPS AND DRVN_FILE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
    # The system's SQLite, where the binary links it rather than compiling
    # the amalgamation in.
    if(drvn_sqlite_library STREQUAL "SQLite::SQLite3")
      string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libsqlite3-0")
    endif()
  endif()
endif()

include(CPack)
