# Installing and packaging. `cmake --install` puts glyphorama and glyphorama-replay in bin/ and,
# on Linux, the desktop entry, the icon and the manual pages where a desktop and man find them,
# the kiosk's systemd user service where systemd finds it, and its example options in the docs;
# CPack makes a .deb on Linux (its dependencies read from the programs' libraries) and for
# Windows a .zip of the programs and a short readme, side by side in one folder.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS glyphorama glyphorama-replay RUNTIME DESTINATION .)
  # The readme in Windows' line ends, so that every Notepad shows its lines.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
else()
  install(TARGETS glyphorama glyphorama-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(NOT WIN32)
  set(packaging ${CMAKE_CURRENT_LIST_DIR})
  install(FILES ${packaging}/glyphorama.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging}/glyphorama.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # The kiosk's service names the program where this install puts it: made when installing, for
  # the prefix of the install (/usr in the .deb, /usr/local by default).
  set(service ${CMAKE_BINARY_DIR}/systemd/glyphorama-kiosk.service)
  install(CODE "
    set(GLYPHORAMA_BINARY \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/glyphorama\")
    configure_file(\"${packaging}/glyphorama-kiosk.service.in\" \"${service}\" @ONLY)")
  install(FILES ${service} DESTINATION lib/systemd/user)
  install(FILES ${packaging}/kiosk.options DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The manual pages, compressed as Debian keeps them (-n: no name or time inside, so the same
  # page gives the same bytes).
  find_program(GZIP gzip REQUIRED)
  set(pages "")
  foreach(page glyphorama.6 glyphorama-replay.1)
    string(REGEX MATCH "[0-9]$" section ${page})
    set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E copy ${packaging}/${page} ${CMAKE_BINARY_DIR}/man/${page}
      COMMAND ${GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/man/${page}
      DEPENDS ${packaging}/${page} VERBATIM)
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    list(APPEND pages ${compressed})
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${pages})
  # Whatever builds a program builds the pages too, so that any build that makes the programs
  # (scripts/run builds only those) makes a whole install.
  add_dependencies(glyphorama manual_pages)
  add_dependencies(glyphorama-replay manual_pages)
endif()

set(CPACK_PACKAGE_NAME glyphorama)
set(CPACK_PACKAGE_VENDOR "The Glyphorama developers")
set(CPACK_PACKAGE_CONTACT "The Glyphorama developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive typographic art: what you type becomes 3-D line drawings of letters")
set(CPACK_PACKAGE_DESCRIPTION "Glyphorama takes the whole screen and shows one piece at a time: a small \
interactive sketch in which what you type is drawn as three-dimensional line drawings of letters that \
turn, curl, fly off, float away, fan out into trees or replay the rhythm of your typing, black on white. \
Ctrl+S saves the frame as a vector drawing. glyphorama-replay runs the program from a script, without a \
screen, and keeps its pictures: stills, animated GIFs, videos, vector files and SVGs.")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # dpkg-shlibdeps names the packages of the libraries the programs load (SDL2, libpng, giflib,
  # FFmpeg's, the C and C++ runtimes).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

# The install and the .deb, checked as a user gets them (the sanitizer build's programs need
# the sanitizers' libraries, so only the plain build is packaged).
if(GLYPHORAMA_TESTS AND NOT WIN32 AND NOT GLYPHORAMA_SANITIZE)
  add_test(NAME packaging
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_package.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/packaging-check)
  # The README's commands, run as written in a fresh clone: scripts/run, then the Installing
  # section's (into a scratch prefix; apt simulated). The clone's build is most of its time.
  add_test(NAME readme_commands
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_readme.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/readme-check)
  set_tests_properties(readme_commands PROPERTIES TIMEOUT 1500 SKIP_RETURN_CODE 77)
endif()
