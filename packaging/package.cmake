# The Debian package, from the ordinary (dynamically linked) build:
#   cmake -S . -B build/release -DADQ_BUILD_TESTS=OFF && cmake --build build/release
#   (cd build/release && cpack -G DEB)
# gives adq_<version>_amd64.deb. The man page and the changelog are
# installed gzipped, and the copyright file is the licence in Debian's
# machine-readable form, as Debian policy asks.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The adq developers <adq@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-assessment questionnaire on adult attention deficit disorder")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"adq is a full-screen questionnaire for the terminal: an 80x25 page with a
credits screen, an introduction, twenty criteria answered with a single
key, and a result that counts the Yes answers against a threshold. The
criteria are a guide, not a diagnosis. It reads nothing but the keyboard
and keeps nothing after it ends.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")

include(${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake)
set(adq_package_dir "${PROJECT_BINARY_DIR}/package")

# copyright: the licence's text, each line indented, blank lines as " ."
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) [^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" licence " ${licence}")
file(WRITE "${adq_package_dir}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: 2026 The adq developers
License: Expat
${licence}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")

adq_write_debian_changelog("${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${adq_package_dir}/changelog")

# gzip -n: no name or time stamp inside, so the same sources give the same
# package.
# The man page is gzipped as it is installed (CMakeLists.txt).
add_custom_command(OUTPUT "${adq_package_dir}/changelog.gz"
  COMMAND gzip -9 -n -c "${adq_package_dir}/changelog" > "${adq_package_dir}/changelog.gz"
  DEPENDS "${adq_package_dir}/changelog" VERBATIM)
add_custom_target(adq_package_files ALL DEPENDS "${adq_package_dir}/changelog.gz")

install(FILES "${adq_package_dir}/copyright" "${adq_package_dir}/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_INSTALL_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/install-lintian-overrides.cmake")

include(CPack)
