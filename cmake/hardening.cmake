# Debian's hardening defaults for every build but the Windows one: stack
# protection, fortified C library calls (where the optimiser runs), a
# read-only relocation table bound at start, and position-independent
# programs. -fcf-protection exists on x86 only.
add_compile_options(-fstack-protector-strong -fstack-clash-protection
                    "$<$<CONFIG:Release>:-D_FORTIFY_SOURCE=2>")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  add_compile_options(-fcf-protection)
endif()
add_link_options(-Wl,-z,relro,-z,now)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
