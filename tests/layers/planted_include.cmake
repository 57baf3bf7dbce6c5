# check_layers must refuse the durable-file layer a record header: run on a small tree in a
# temporary folder, it passes while the durable file includes only its own header, and fails,
# naming the include, once a record header is planted in it.
#   cmake -DCHECK=<check_layers.cmake> -DWORK=<empty folder> -P planted_include.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src/durable ${WORK}/src/record_store)
file(WRITE ${WORK}/src/record_store/BookRecord.h "#pragma once\n")
file(WRITE ${WORK}/src/durable/Planted.h "#pragma once\n")

function(run_check source out_result out_output)
    file(WRITE ${WORK}/src/durable/Planted.cpp "${source}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK} -DQT_HEADERS=${WORK}
                            -P ${CHECK}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${out_result} ${result} PARENT_SCOPE)
    set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

run_check("#include \"Planted.h\"\n" result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "check_layers refused a durable file that includes its own header:\n${output}")
endif()

run_check("#include \"Planted.h\"\n#include \"BookRecord.h\"\n" result output)
if(result EQUAL 0)
    message(FATAL_ERROR "check_layers let the durable-file layer include a record header")
endif()
if(NOT output MATCHES "src/durable/Planted.cpp: \"BookRecord.h\" belongs to record_store, which durable may not use")
    message(FATAL_ERROR "check_layers failed, but not on the planted include:\n${output}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "check_layers refuses a record header in the durable-file layer")
