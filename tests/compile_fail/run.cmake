# Compiles SNIPPET twice with the project's compiler: with BARRAGE_CONTROL defined it must compile
# (so the snippet is sound), without it it must not (the platform refuses the misuse it shows).
foreach(var COMPILER SOURCE_DIR SNIPPET)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run.cmake needs -D${var}=...")
  endif()
endforeach()
set(flags -std=c++20 -fsyntax-only -I${SOURCE_DIR})
execute_process(COMMAND ${COMPILER} ${flags} -DBARRAGE_CONTROL ${SNIPPET}
                RESULT_VARIABLE control OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT control EQUAL 0)
  message(FATAL_ERROR "the control version of ${SNIPPET} does not compile:\n${out}")
endif()
execute_process(COMMAND ${COMPILER} ${flags} ${SNIPPET}
                RESULT_VARIABLE misuse OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(misuse EQUAL 0)
  message(FATAL_ERROR "${SNIPPET} compiles, but the platform must refuse it")
endif()
message(STATUS "refused as it should be: ${SNIPPET}")
