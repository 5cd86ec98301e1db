# adq_layer(TARGET FOLDER ALLOWED...): TARGET, the static library of the
# layer whose files are under FOLDER, built only when none of those files
# includes one of the project's files but those ALLOWED names (folders
# ending in /, or single files): an include across the layers in the wrong
# direction fails the build, whichever platform's sources it is in
# (check-includes.cmake reads every file under FOLDER).
function(adq_layer target folder)
  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  string(REPLACE ";" "," allowed "${ARGN}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DFOLDER=${folder}
            -DALLOWED=${allowed} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check-includes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check-includes.cmake
    COMMENT "Checking that ${folder}/ includes only ${allowed}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()
