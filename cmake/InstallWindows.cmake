# What the Windows zip holds, one folder to unpack anywhere: the four
# programs side by side, the sample library in library\, the README for
# Windows users (doc/README-windows.txt) and the copyright notice, and the
# manual pages in doc\ as plain text, since Windows has no man. Every text file has CR LF line ends; the databases of the
# sample library keep their bytes, as orvo reads either line end.
install(TARGETS orvo orvo-check orvo-import orvo-ahead RUNTIME DESTINATION .)

find_program(ORVO_MANDOC mandoc)
find_program(ORVO_GROFF groff)
if(NOT ORVO_MANDOC AND NOT ORVO_GROFF)
  message(FATAL_ERROR "mandoc or groff is needed to render the manual pages")
endif()

set(orvo_windows_texts)
# Writes source as a Windows text file, rendered when it is a manual page.
function(orvo_windows_text source name destination)
  set(output ${PROJECT_BINARY_DIR}/windows-text/${destination}/${name})
  set(render)
  if(source MATCHES "\\.[1-9]$")
    if(ORVO_MANDOC)
      set(render -DMANDOC=${ORVO_MANDOC})
    else()
      set(render -DGROFF=${ORVO_GROFF})
    endif()
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${output} ${render}
            -P ${PROJECT_SOURCE_DIR}/cmake/WindowsText.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/WindowsText.cmake
    COMMENT "Writing ${destination}/${name} for Windows"
    VERBATIM)
  install(FILES ${output} DESTINATION ${destination})
  set(orvo_windows_texts ${orvo_windows_texts} ${output} PARENT_SCOPE)
endfunction()

# The README of the zip is a text of its own for Windows users: the
# developers' README.md speaks of Debian, shells and building.
orvo_windows_text(${PROJECT_SOURCE_DIR}/doc/README-windows.txt README.txt .)
orvo_windows_text(${PROJECT_SOURCE_DIR}/doc/copyright COPYRIGHT.txt .)
foreach(page orvo.1 orvo-check.1 orvo-import.1 orvo-ahead.1 orvo-db.5)
  orvo_windows_text(${PROJECT_SOURCE_DIR}/doc/${page} ${page}.txt doc)
endforeach()
add_custom_target(orvo_windows_texts ALL DEPENDS ${orvo_windows_texts})

# The database files of the sample library, as on Linux: the notes about
# where the entries come from stay behind.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/library/
  DESTINATION library
  PATTERN "*.md" EXCLUDE
  PATTERN ".*" EXCLUDE)
