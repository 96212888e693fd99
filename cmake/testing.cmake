find_package(GTest REQUIRED)
include(GoogleTest)

# add_program_tests(NAME SOURCES ... [LIBRARIES ...] [PROGRAM target]): a GoogleTest binary
# whose cases each show up in CTest; PROGRAM hands the built program's path
# to the cases through an environment variable named after it.
function(add_program_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "PROGRAM" "SOURCES;LIBRARIES")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LIBRARIES})
  # Fixtures name only the record fields that matter to them.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  set(properties "")
  if(ARG_PROGRAM)
    add_dependencies(${name} ${ARG_PROGRAM})
    set(properties PROPERTIES ENVIRONMENT "${ARG_PROGRAM}_PROGRAM=$<TARGET_FILE:${ARG_PROGRAM}>")
  endif()
  gtest_discover_tests(${name} ${properties})
endfunction()
