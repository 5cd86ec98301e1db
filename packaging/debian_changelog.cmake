# Writes the Debian package's changelog from CHANGELOG.md: each
# "## VERSION (YYYY-MM-DD HH:MM UTC)" heading becomes an entry (each newer
# than the one before, as Debian's tools want), each "- " item a "*"
# item. The newest entry must be the project's version, so that the package
# never ships a changelog that stops short of what it holds.
function(adq_write_debian_changelog markdown output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${markdown}")
  file(STRINGS "${markdown}" lines)
  set(text "")
  set(trailer "")
  set(newest "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9]+-[0-9]+-[0-9]+ [0-9]+:[0-9]+) UTC\\)$")
      set(version "${CMAKE_MATCH_1}")
      if(newest STREQUAL "")
        set(newest "${version}")
      endif()
      # The time in the form Debian's changelog wants.
      execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2} UTC"
                      OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      string(APPEND text "${trailer}${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${CPACK_PACKAGE_CONTACT}  ${stamp}\n\n")
    elseif(line MATCHES "^- (.*)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  (.+)$" AND NOT trailer STREQUAL "")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(NOT newest STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${markdown}: the newest entry is '${newest}', the project's version is ${PROJECT_VERSION}")
  endif()
  string(APPEND text "${trailer}")
  string(REGEX REPLACE "\n\n$" "\n" text "${text}")
  file(WRITE "${output}" "${text}")
endfunction()
