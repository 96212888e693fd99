# What an operator installs: the three programs, their manual pages, the
# README with its pictures, the licence (as Debian's machine-readable
# copyright file, outside Windows), the changelog, the examples and
# (outside Windows) the bundled samples.
# The support library and the tools stay behind. The Debian package
# (debian/rules) installs the programs alone from here, unstripped: debhelper
# strips them and installs the rest.
include(GNUInstallDirs)

option(QUORIX_FOR_DEBHELPER
       "Install the programs alone, unstripped, and leave the rest to debhelper" OFF)

# Windows users get one folder, QUORIX, to unpack into C:\ as the examples
# assume: the programs, the BBS loop and the notes on Maximus's events and
# Task Scheduler beside them, the README, licence and manual pages, and the
# README's pictures in docs/.
if(WIN32)
  set(bin_dir "QUORIX")
  set(doc_dir "QUORIX")
else()
  set(bin_dir "${CMAKE_INSTALL_BINDIR}")
  set(doc_dir "${CMAKE_INSTALL_DOCDIR}")
endif()

install(TARGETS ROSTRIX CALTRIX quorix-publish RUNTIME DESTINATION "${bin_dir}")

# The examples that run quorix-publish, and its manual page's, name it where
# the install puts it: written at install time, so `cmake --install --prefix`
# counts, into the build folder (where debian/quorix.examples and
# debian/quorix.manpages take them from) and installed from there.
if(NOT WIN32)
  set(examples_out "${PROJECT_BINARY_DIR}/examples")
  set(manual_out "${PROJECT_BINARY_DIR}/man")
  install(CODE "
    set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    foreach(example crontab quorix-nightly.service quorix-publish.service run-bbs.sh)
      configure_file(\"${PROJECT_SOURCE_DIR}/examples/\${example}\" \"${examples_out}/\${example}\"
                     @ONLY)
    endforeach()
    configure_file(\"${PROJECT_SOURCE_DIR}/publish/quorix-publish.1\"
                   \"${manual_out}/quorix-publish.1\" @ONLY)")
endif()

if(QUORIX_FOR_DEBHELPER)
  return()
endif()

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
# The README's pictures (tools/make_screenshots.sh) and the documents it
# links to.
file(GLOB readme_pictures "${PROJECT_SOURCE_DIR}/docs/*.png")
file(GLOB readme_documents "${PROJECT_SOURCE_DIR}/docs/*.md")
# Speed and memory are the developers': HACKING.md's, not an operator's.
list(FILTER readme_documents EXCLUDE REGEX "/performance\\.md$")
install(FILES ${readme_pictures} ${readme_documents} DESTINATION "${doc_dir}/docs")
if(WIN32)
  install(FILES examples/runbbs.cmd examples/maximus-events.txt examples/task-scheduler.txt
          DESTINATION "${bin_dir}")
else()
  install(PROGRAMS "${examples_out}/run-bbs.sh" DESTINATION "${doc_dir}/examples")
  install(FILES "${examples_out}/crontab" "${examples_out}/quorix-nightly.service"
                "${examples_out}/quorix-publish.service" examples/maximus-events.txt
                examples/quorix-nightly.timer examples/quorix-publish.path
                examples/quorix-publish.timer examples/runbbs.cmd examples/task-scheduler.txt
          DESTINATION "${doc_dir}/examples")
  # The bundled samples, to try the programs on before the BBS's own files.
  install(FILES sample_data/user.bbs sample_data/unix-user.bbs sample_data/callers.bbs
          DESTINATION "${doc_dir}/examples/sample_data")
endif()

# Manual pages and the changelog, compressed as Debian wants them (gzip -9n:
# no name or time stamp, so the bytes depend on the text alone) when they are
# installed, so an install needs nothing built but the programs; on Windows
# the manual pages as HTML instead, whose quorix-publish page shows the
# crontab line and the BBS loop of a Unix install in /usr/local (the zip has
# runbbs.cmd and task-scheduler.txt for Windows itself).
if(WIN32)
  install(FILES LICENSE DESTINATION "${doc_dir}")
  set(installed_bindir "${CMAKE_INSTALL_FULL_BINDIR}")
  set(CMAKE_INSTALL_FULL_BINDIR "/usr/local/bin")
  configure_file(publish/quorix-publish.1 "${PROJECT_BINARY_DIR}/man/quorix-publish.1" @ONLY)
  set(CMAKE_INSTALL_FULL_BINDIR "${installed_bindir}")
  find_program(MANDOC_EXECUTABLE mandoc)
  if(MANDOC_EXECUTABLE)
    foreach(page "${PROJECT_SOURCE_DIR}/user_listing/ROSTRIX.1"
                 "${PROJECT_SOURCE_DIR}/callers_log/CALTRIX.1"
                 "${PROJECT_BINARY_DIR}/man/quorix-publish.1")
      get_filename_component(name "${page}" NAME_WE)
      set(html "${PROJECT_BINARY_DIR}/${name}.html")
      add_custom_command(OUTPUT "${html}"
        COMMAND "${MANDOC_EXECUTABLE}" -Thtml "${page}" > "${html}"
        DEPENDS "${page}" VERBATIM)
      list(APPEND manual_outputs "${html}")
    endforeach()
    install(FILES ${manual_outputs} DESTINATION "${doc_dir}")
    add_custom_target(manual_pages ALL DEPENDS ${manual_outputs})
  else()
    message(WARNING "mandoc not found (Debian: mandoc): the manual pages are left out")
  endif()
else()
  install(FILES debian/copyright DESTINATION "${doc_dir}")
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
  set(compressed_out "${PROJECT_BINARY_DIR}/compressed")
  install(CODE "
    file(MAKE_DIRECTORY \"${compressed_out}\")
    foreach(source \"${PROJECT_SOURCE_DIR}/user_listing/ROSTRIX.1\"
                   \"${PROJECT_SOURCE_DIR}/callers_log/CALTRIX.1\"
                   \"${manual_out}/quorix-publish.1\"
                   \"${PROJECT_SOURCE_DIR}/debian/changelog\")
      get_filename_component(name \"\${source}\" NAME)
      execute_process(COMMAND \"${GZIP_EXECUTABLE}\" -9nc \"\${source}\"
                      OUTPUT_FILE \"${compressed_out}/\${name}.gz\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")
  install(FILES "${compressed_out}/ROSTRIX.1.gz" "${compressed_out}/CALTRIX.1.gz"
                "${compressed_out}/quorix-publish.1.gz"
          DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${compressed_out}/changelog.gz" DESTINATION "${doc_dir}")
endif()

# CPack makes the Windows zip; the Debian package comes from debian/
# (dpkg-buildpackage) alone.
if(WIN32)
  set(CPACK_PACKAGE_NAME "${PROJECT_NAME}")
  set(CPACK_PACKAGE_VENDOR "The QUORIX authors")
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HTML user listing and callers log of a Maximus BBS")
  set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
endif()
