include(GoogleTest)

# add_program_tests(NAME SOURCES ... [LIBRARIES ...] [PROGRAMS ...]): a
# GoogleTest binary whose cases each show up in CTest. For each program in
# PROGRAMS, the cases find the built program's path in NAME_BUILT (NAME with
# any character a C name cannot hold as an underscore; the
# environment variable NAME_PROGRAM, when set, overrides it).
function(add_program_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBRARIES;PROGRAMS")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LIBRARIES})
  # Fixtures name only the record fields that matter to them.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  foreach(program IN LISTS ARG_PROGRAMS)
    add_dependencies(${name} ${program})
    string(MAKE_C_IDENTIFIER "${program}" macro)
    target_compile_definitions(${name} PRIVATE ${macro}_BUILT="$<TARGET_FILE:${program}>")
  endforeach()
  gtest_discover_tests(${name})
endfunction()
