# cmake -DFILE=... -DLARGEST=bytes -P check-size.cmake: fails when FILE is
# larger than LARGEST bytes, and says how large it is and how much is free.
file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
if(size GREATER LARGEST)
  message(FATAL_ERROR "${name} is ${size} bytes, more than ${LARGEST}")
endif()
math(EXPR free "${LARGEST} - ${size}")
message(STATUS "${name}: ${size} bytes, ${free} free of ${LARGEST}")
