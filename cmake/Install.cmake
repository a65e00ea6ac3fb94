# Where `cmake --install` puts orvo: the program and its companions, their
# manual pages and shell completions, the sample library and the
# documentation. The program has no data path built
# in (the library is named on its command line), so the tree can go under any
# prefix. Tests are never installed. A Windows build installs the tree of
# its zip instead (InstallWindows.cmake).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/InstallWindows.cmake)
  return()
endif()
include(GNUInstallDirs)

install(TARGETS orvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The companion tools: a database checker, an importer of BSD calendar
# files and the days around today, built from the same reader and field
# rules.
set(orvo_programs orvo)
if(TARGET orvo-check AND TARGET orvo-import AND TARGET orvo-ahead)
  install(TARGETS orvo-check orvo-import orvo-ahead
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND orvo_programs orvo-check orvo-import orvo-ahead)
endif()

# The iCalendar module, which alone links libical (and through it ICU and
# GLib), goes into a package of its own; orvo-import finds it in
# ../lib/orvo/ from where it is installed.
if(TARGET orvo-ical)
  install(TARGETS orvo-ical LIBRARY DESTINATION lib/orvo COMPONENT ical)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvo-ical COMPONENT ical)
endif()

# Shell completions, where each shell looks for those of installed
# programs: bash-completion and fish load a program's file by its name when
# it is first completed (one script serves all four, installed under each
# name); zsh's compinit reads _orvo from a folder of $fpath. Debian's zsh
# has vendor-completions under /usr on $fpath; under another prefix
# share/zsh/site-functions is the usual folder.
set(ORVO_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
    CACHE STRING "Where _orvo, the zsh completion, is installed")
foreach(program IN LISTS orvo_programs)
  install(FILES ${PROJECT_SOURCE_DIR}/completions/orvo.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME ${program})
  install(FILES ${PROJECT_SOURCE_DIR}/completions/orvo.fish
          DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
          RENAME ${program}.fish)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/completions/_orvo
        DESTINATION ${ORVO_ZSH_COMPLETION_DIR})

# Manual pages and the changelog go out gzip-compressed, as Debian installs
# them: -9 for the smallest file, -n to keep the name and time stamp out of
# the header so that two builds of the same source give the same bytes.
option(ORVO_GZIP_DOCS "Install the manual pages and the changelog compressed" ON)
if(ORVO_GZIP_DOCS)
  find_program(ORVO_GZIP gzip REQUIRED)
endif()

set(orvo_gzipped_docs)
function(orvo_install_doc source destination)
  get_filename_component(name ${source} NAME)
  if(NOT ORVO_GZIP_DOCS)
    install(FILES ${source} DESTINATION ${destination})
    return()
  endif()
  set(copy ${PROJECT_BINARY_DIR}/doc/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${ORVO_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  install(FILES ${copy}.gz DESTINATION ${destination})
  set(orvo_gzipped_docs ${orvo_gzipped_docs} ${copy}.gz PARENT_SCOPE)
endfunction()

orvo_install_doc(${PROJECT_SOURCE_DIR}/doc/orvo.1 ${CMAKE_INSTALL_MANDIR}/man1)
orvo_install_doc(${PROJECT_SOURCE_DIR}/doc/orvo-db.5 ${CMAKE_INSTALL_MANDIR}/man5)
if(TARGET orvo-check AND TARGET orvo-import AND TARGET orvo-ahead)
  orvo_install_doc(${PROJECT_SOURCE_DIR}/doc/orvo-check.1 ${CMAKE_INSTALL_MANDIR}/man1)
  orvo_install_doc(${PROJECT_SOURCE_DIR}/doc/orvo-import.1 ${CMAKE_INSTALL_MANDIR}/man1)
  orvo_install_doc(${PROJECT_SOURCE_DIR}/doc/orvo-ahead.1 ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# orvo is packaged by its own developers, so its one changelog is also the
# package's; Debian looks for it under the name changelog.gz.
orvo_install_doc(${PROJECT_SOURCE_DIR}/doc/changelog ${CMAKE_INSTALL_DOCDIR})
# orvo-ical carries the same changelog, as every Debian package has one.
if(TARGET orvo-ical)
  if(ORVO_GZIP_DOCS)
    install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvo-ical COMPONENT ical)
  else()
    install(FILES ${PROJECT_SOURCE_DIR}/doc/changelog
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvo-ical COMPONENT ical)
  endif()
endif()
if(orvo_gzipped_docs)
  add_custom_target(orvo_docs ALL DEPENDS ${orvo_gzipped_docs})
endif()

# The sample library: every database file of examples/library. Notes about
# where the entries come from (Markdown files such as SOURCES.md) are for
# the people who keep the samples, not data for orvo, and stay behind.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/library/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/orvo/library
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  PATTERN "*.md" EXCLUDE
  PATTERN ".*" EXCLUDE)

install(FILES
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/doc/copyright
  ${PROJECT_SOURCE_DIR}/doc/tools.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
