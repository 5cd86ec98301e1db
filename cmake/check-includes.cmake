# cmake -DSOURCE_DIR=... -DFOLDER=... -DALLOWED=a/,b/c.h -DSTAMP=... -P check-includes.cmake:
# fails when a header or source file under FOLDER (a folder of SOURCE_DIR)
# includes a file of the project that ALLOWED does not name, and writes
# STAMP when none does. An entry of ALLOWED ending in / allows the files
# under that folder, any other the one file.
#
# An include names a file of the project when its first part is a folder at
# the top of the tree ("console/console.h", <questionnaire/...> alike);
# other names are the system's, or the including file's own neighbours
# ("wording.h"), which are of its layer. A ".." could climb out of the
# layer, so none is taken.
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
file(GLOB_RECURSE files "${SOURCE_DIR}/${FOLDER}/*.h" "${SOURCE_DIR}/${FOLDER}/*.cpp")
set(wrong "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" included "${line}")
    string(REGEX MATCH "^[^/]*" top "${included}")
    set(allowed FALSE)
    if(included MATCHES "(^|/)\\.\\.(/|$)")
      # Climbs out of the including file's folder.
    elseif(NOT included MATCHES "/" OR NOT IS_DIRECTORY "${SOURCE_DIR}/${top}")
      set(allowed TRUE)
    else()
      foreach(entry IN LISTS ALLOWED)
        string(LENGTH "${entry}" length)
        string(SUBSTRING "${included}" 0 ${length} start)
        if(included STREQUAL entry OR (entry MATCHES "/$" AND start STREQUAL entry))
          set(allowed TRUE)
        endif()
      endforeach()
    endif()
    if(NOT allowed)
      string(APPEND wrong "\n  ${shown} includes ${included}")
    endif()
  endforeach()
endforeach()
if(wrong)
  string(REPLACE ";" ", " allowed_list "${ALLOWED}")
  message(FATAL_ERROR "${FOLDER}/ may include only ${allowed_list} of the project's files "
                      "(docs/architecture.md, the layers):${wrong}")
endif()
file(WRITE "${STAMP}" "")
