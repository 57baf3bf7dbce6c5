# Run by CPack on the files it has staged for the package (CPACK_PRE_BUILD_SCRIPTS in
# Packaging.cmake): takes the .comment section, the compiler's version strings that are of no use
# at run time, out of every ELF file, as Debian's own packages are stripped. CPack's strip leaves
# that section in.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(stripped 0)
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND "${CPACK_SHELFMARK_OBJCOPY}" --remove-section=.comment "${file}"
                        COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR stripped "${stripped} + 1")
    endif()
endforeach()
if(stripped EQUAL 0)
    message(FATAL_ERROR "no program found to strip in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
message(STATUS "CPack: .comment removed from ${stripped} programs")
