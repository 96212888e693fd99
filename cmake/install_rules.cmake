# What an operator installs: the two programs, their manual pages, and the
# README and licence. The support library and the tools stay behind.
include(GNUInstallDirs)

install(TARGETS ROSTRIX CALTRIX RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES user_listing/ROSTRIX.1 callers_log/CALTRIX.1
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES README.md LICENSE DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VENDOR "The QUORIX authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HTML user listing and callers log of a Maximus BBS")
set(CPACK_PACKAGE_DESCRIPTION
    "ROSTRIX turns the Maximus user file (user.bbs) into a User Listing page and
CALTRIX turns the callers log (callers.bbs) into a Callers Log page: static
HTML tables, one row per record, for the BBS operator's web site.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QUORIX maintainers <maintainers@quorix.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
