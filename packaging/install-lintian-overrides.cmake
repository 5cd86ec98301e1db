# Run by CPack alone (CPACK_INSTALL_SCRIPTS), so that the Debian package, and
# no plain install, carries lintian's overrides.
file(INSTALL "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides"
     DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides" RENAME adq
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
