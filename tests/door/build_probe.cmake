# Builds the two door probes of BINARY_DIR's build: the control one must build, the one naming an
# engine header must fail, and for that reason, not for another.
if(NOT DEFINED BINARY_DIR)
  message(FATAL_ERROR "build_probe.cmake needs -DBINARY_DIR=...")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target door_probe_platform
                RESULT_VARIABLE control OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT control EQUAL 0)
  message(FATAL_ERROR "a game file that includes only platform/ does not build:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target door_probe_engine
                RESULT_VARIABLE misuse OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(misuse EQUAL 0)
  message(FATAL_ERROR "a game file that includes engine/core/engine.h builds: the game sees the engine's headers")
endif()
if(NOT out MATCHES "engine/core/engine\\.h" OR NOT out MATCHES "[Nn]o such file|file not found")
  message(FATAL_ERROR "the game file that includes an engine header fails, but not for want of the header:\n${out}")
endif()
message(STATUS "a game file that includes an engine header does not compile:\n${out}")
