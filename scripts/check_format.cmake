# Fails when a C++ file of the project differs from what .clang-format makes of it.
cmake_minimum_required(VERSION 3.25)
#   cmake -DSOURCE_DIR=<project> -DCLANG_FORMAT=<clang-format> -P check_format.cmake
file(GLOB_RECURSE files
    ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
    ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp
    ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
    ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
    ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp)
execute_process(
    COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${files}
    WORKING_DIRECTORY ${SOURCE_DIR}
    RESULT_VARIABLE result
    ERROR_VARIABLE report)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Files that need clang-format (run scripts/format.sh):\n${report}")
endif()
list(LENGTH files count)
message(STATUS "${count} files formatted")
