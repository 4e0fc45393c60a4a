# Builds a runnable jar of our Java sources (run with cmake -P at build time).
#
#   -DJAVAC=<javac> -DJAR=<jar>    the JDK's tools
#   -DLIBRARY=<jar>                the library compiled against, merged into the
#                                  output unless -DMERGE=OFF (then it may be a
#                                  class path of several jars)
#   -DSOURCES=<a.java;...>         our sources, compiled for Java 8
#   -DMAIN_CLASS=<class>           the jar's entry point (none when not given)
#   -DWORK_DIR=<dir>               scratch space, emptied first
#   -DOUTPUT=<jar>                 written through a temporary file
cmake_minimum_required(VERSION 3.25)

set(classes "${WORK_DIR}/classes")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${classes}")

execute_process(
  COMMAND "${JAVAC}" --release 8 -encoding UTF-8 -Xlint:all -implicit:none
          -classpath "${LIBRARY}" -d "${classes}" ${SOURCES}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "javac failed")
endif()

# The library's classes beside ours; its manifest gives way to ours.
if(NOT DEFINED MERGE OR MERGE)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${LIBRARY}"
    WORKING_DIRECTORY "${classes}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${LIBRARY}")
  endif()
  file(REMOVE "${classes}/META-INF/MANIFEST.MF")
endif()

set(entry)
if(DEFINED MAIN_CLASS)
  set(entry --main-class "${MAIN_CLASS}")
endif()
execute_process(
  COMMAND "${JAR}" --create --file "${OUTPUT}.new" ${entry}
          --date 2000-01-01T00:00:00Z -C "${classes}" .
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "jar failed")
endif()
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE_RECURSE "${WORK_DIR}")
