# cmake -DIN=... -DOUT=... -DVERSION=... -P copy-with-version.cmake: copies
# IN to OUT with every @PROJECT_VERSION@ replaced by VERSION and nothing else
# touched (a page's other @ signs, CSS's @media, stay as they are).
file(READ "${IN}" text)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
file(WRITE "${OUT}" "${text}")
