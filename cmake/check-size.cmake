# cmake -DFILE=... -DLARGEST=bytes -P check-size.cmake: fails when FILE is
# larger than LARGEST bytes.
file(SIZE "${FILE}" size)
if(size GREATER LARGEST)
  message(FATAL_ERROR "${FILE} is ${size} bytes, more than ${LARGEST}")
endif()
message(STATUS "${FILE}: ${size} bytes")
