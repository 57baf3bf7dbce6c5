# Debian's hardening flags from dpkg-buildflags (stack protector, checked string functions,
# format checks, read-only relocations bound at start) in every optimised build without the
# sanitizers, which is the build a Debian package is made from. The build type keeps its own
# -g and -O choice.
option(SHELFMARK_DEBIAN_FLAGS "Build optimised code with Debian's hardening flags" ON)
if(SHELFMARK_DEBIAN_FLAGS AND NOT SHELFMARK_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS)
        message(FATAL_ERROR "dpkg-buildflags not found (Debian: dpkg-dev); "
                            "or configure with -DSHELFMARK_DEBIAN_FLAGS=OFF")
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-(g|O[0-9s]?)$")
        if(kind STREQUAL "LDFLAGS")
            add_link_options(${flags})
        else()
            add_compile_options(${flags})
        endif()
    endforeach()
    message(STATUS "Debian hardening flags: on")
endif()
