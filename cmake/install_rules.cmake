# What an operator installs: the three programs, their manual pages, the
# README with its pictures, the licence (as Debian's machine-readable
# copyright file, outside Windows), the changelog and the nightly examples.
# The support library and the tools stay behind.
include(GNUInstallDirs)

# Windows users get one folder: the programs, the BBS loop and the notes on
# Maximus's events and Task Scheduler beside them, the README, licence and
# manual pages, and the README's pictures in docs/.
if(WIN32)
  set(bin_dir ".")
  set(doc_dir ".")
else()
  set(bin_dir "${CMAKE_INSTALL_BINDIR}")
  set(doc_dir "${CMAKE_INSTALL_DOCDIR}")
endif()

install(TARGETS ROSTRIX CALTRIX quorix-publish RUNTIME DESTINATION "${bin_dir}")
# The programs as shipped: stripped of symbols and of the compiler's notes.
if(CMAKE_STRIP AND NOT WIN32)
  install(CODE "
    foreach(program ROSTRIX CALTRIX quorix-publish)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                              --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")
endif()

install(FILES README.md DESTINATION "${doc_dir}")
install(FILES docs/user_listing.png docs/callers_log.png DESTINATION "${doc_dir}/docs")
if(WIN32)
  install(FILES examples/runbbs.cmd examples/maximus-events.txt examples/task-scheduler.txt
          DESTINATION "${bin_dir}")
else()
  install(PROGRAMS examples/run-bbs.sh DESTINATION "${doc_dir}/examples")
  install(FILES examples/maximus-events.txt examples/crontab examples/quorix-nightly.service
                examples/quorix-nightly.timer examples/runbbs.cmd examples/task-scheduler.txt
          DESTINATION "${doc_dir}/examples")
endif()

# Manual pages and the changelog, compressed as Debian wants them (gzip -9n:
# no name or time stamp, so the bytes depend on the text alone); on Windows
# the manual pages as HTML instead.
set(manual_pages user_listing/ROSTRIX.1 callers_log/CALTRIX.1 publish/quorix-publish.1)
if(WIN32)
  install(FILES LICENSE DESTINATION "${doc_dir}")
  find_program(MANDOC_EXECUTABLE mandoc)
  if(MANDOC_EXECUTABLE)
    foreach(page IN LISTS manual_pages)
      get_filename_component(name "${page}" NAME_WE)
      set(html "${PROJECT_BINARY_DIR}/${name}.html")
      add_custom_command(OUTPUT "${html}"
        COMMAND "${MANDOC_EXECUTABLE}" -Thtml "${PROJECT_SOURCE_DIR}/${page}" > "${html}"
        DEPENDS "${page}" VERBATIM)
      list(APPEND manual_outputs "${html}")
    endforeach()
    install(FILES ${manual_outputs} DESTINATION "${doc_dir}")
  else()
    message(WARNING "mandoc not found (Debian: mandoc): the manual pages are left out")
  endif()
else()
  install(FILES packaging/debian/copyright DESTINATION "${doc_dir}")
  # The lintian overrides mean something only inside the .deb; a plain
  # `cmake --install` (or the .tar.gz) must not leave them in share/lintian.
  # CPack runs this script for each of its generators, never cmake --install.
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/deb_only_files.cmake" @ONLY CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB")
  file(INSTALL "@PROJECT_SOURCE_DIR@/packaging/debian/lintian-overrides"
       DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@/lintian/overrides"
       RENAME quorix)
endif()
]])
  set(CPACK_INSTALL_SCRIPTS "${PROJECT_BINARY_DIR}/deb_only_files.cmake")
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
  foreach(source IN LISTS manual_pages ITEMS packaging/debian/changelog)
    get_filename_component(name "${source}" NAME)
    set(compressed "${PROJECT_BINARY_DIR}/compressed/${name}.gz")
    add_custom_command(OUTPUT "${compressed}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/compressed"
      COMMAND "${GZIP_EXECUTABLE}" -9nc "${PROJECT_SOURCE_DIR}/${source}" > "${compressed}"
      DEPENDS "${source}" VERBATIM)
    if(name STREQUAL "changelog")
      install(FILES "${compressed}" DESTINATION "${doc_dir}")
    else()
      install(FILES "${compressed}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    endif()
    list(APPEND manual_outputs "${compressed}")
  endforeach()
endif()
add_custom_target(manual_pages ALL DEPENDS ${manual_outputs})

set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
set(CPACK_PACKAGE_VENDOR "The QUORIX authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HTML user listing and callers log of a Maximus BBS")
set(CPACK_PACKAGE_DESCRIPTION
    "ROSTRIX turns the Maximus user file (user.bbs) into a User Listing page and
CALTRIX turns the callers log (callers.bbs) into a Callers Log page: static
HTML tables, one row per record, for the BBS operator's web site.
quorix-publish writes both pages into a web folder, each replacing the old
one at once, for a nightly job.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "QUORIX maintainers <maintainers@quorix.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
