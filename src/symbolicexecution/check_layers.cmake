# Checks that the engine's layers include only headers of their own layer or
# of the layers below: path state <- encoding <- engine. Every source and
# header of the folder (tests aside) must be listed in one layer, so that a
# new file is placed deliberately. Run by ctest (qm_symbolicexecution_layers).
#   cmake -DDIR=<src/symbolicexecution> -P check_layers.cmake
cmake_minimum_required(VERSION 3.20)

set(state
  character_tables.h character_tables.cpp errors.h node_coverage.h optimize.h parameters.h parameters.cpp path.h path.cpp regex.h regex.cpp resolve.cpp
  scheduler.h scheduler.cpp smtlib_types.h smtlib_types.cpp variables.cpp)
set(encoding
  class_hierarchy.h class_hierarchy.cpp smtlib.h smtlib_access.cpp smtlib_constraints.cpp smtlib_decode.h
  smtlib_decode.cpp smtlib_expression.h smtlib_expression.cpp smtlib_expression_cast.cpp
  smtlib_expression_length.cpp smtlib_expression_parts.h smtlib_expression_unary.cpp smtlib_prelude.cpp
  smtlib_query.cpp smtlib_sorts.cpp)
set(engine
  allocation.cpp analyze.h assignment.cpp call.cpp coverage.h execution.h execution.cpp expression_access.cpp
  expression_binary.cpp expression_cast.cpp expression_overflow.cpp expression_unary.cpp handlers.h intrinsics.cpp loop.h
  loop.cpp node_coverage.cpp optimize.cpp render.h render.cpp solve.cpp statement.cpp statement_assert.cpp
  statement_conditional.cpp statement_flow.cpp static_initializers.cpp static_snapshot.cpp step.cpp symbol.cpp
  tracelog.h
  tracelog.cpp worker.cpp)
# The path metrics are a library of their own below the path state.
set(allowed_state ${state} metrics/path.h)
set(allowed_encoding ${allowed_state} ${encoding})
set(allowed_engine ${allowed_encoding} ${engine})

set(failures "")
file(GLOB files RELATIVE ${DIR} ${DIR}/*.h ${DIR}/*.cpp)
foreach(file ${files})
  if(file MATCHES "_test\\.cpp$" OR file MATCHES "^test_")
    continue()
  endif()
  set(layer "")
  foreach(candidate state encoding engine)
    if(file IN_LIST ${candidate})
      set(layer ${candidate})
    endif()
  endforeach()
  if(layer STREQUAL "")
    string(APPEND failures "${file}: in no layer (list it in check_layers.cmake)\n")
    continue()
  endif()
  file(STRINGS ${DIR}/${file} includes REGEX "^#include \"symbolicexecution/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"symbolicexecution/([^\"]+)\".*" "\\1" header "${line}")
    if(NOT header IN_LIST allowed_${layer})
      string(APPEND failures "${file} (${layer}) includes ${header}, which is above its layer\n")
    endif()
  endforeach()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "Engine layering broken:\n${failures}")
endif()
message(STATUS "Engine layering holds")
