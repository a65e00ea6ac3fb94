# The application manifest of the four Windows programs
# (windows/orvo.manifest), linked into each as its resource 1 of type 24
# (RT_MANIFEST), where Windows looks for it when it starts the program.
set(orvo_manifest_rc ${PROJECT_BINARY_DIR}/windows/orvo-manifest.rc)
file(CONFIGURE OUTPUT ${orvo_manifest_rc} CONTENT
     "1 24 \"${CMAKE_CURRENT_LIST_DIR}/windows/orvo.manifest\"\n")
set_source_files_properties(${orvo_manifest_rc} PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/windows/orvo.manifest)
foreach(program orvo orvo-check orvo-import orvo-ahead)
  target_sources(${program} PRIVATE ${orvo_manifest_rc})
endforeach()
