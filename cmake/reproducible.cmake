# The same commit builds the same bytes in any clone, at any path, at any
# time (tools/release; tools/check-reproducible proves it):
# - The tree's path is written as "." wherever the compiler would record
#   it (debug information, __FILE__): the build ID, a hash over the whole
#   linked program, debug information and all, would otherwise differ
#   between two clones even after stripping.
# - __DATE__ and __TIME__, which would differ from build to build, are
#   warned of.
# - adq.exe's header carries no link time.
# What must carry a time (the package's files) takes SOURCE_DATE_EPOCH,
# which tools/release sets to the commit's date.
if(MSVC)
  return()
endif()

add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -Wdate-time)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE adq_build_in_source)
if(NOT adq_build_in_source)
  add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()

if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
