# Writes the Octave package tarball (run by the octave_package target):
#
#   cmake -DSOURCE=<source tree> -DWORK=<scratch folder> -DNAME=vemba-<version>
#         -DTARBALL=<output .tar.gz> -P make_tarball.cmake
#
# The tarball holds one folder NAME/ with the package's DESCRIPTION, COPYING, NEWS, INDEX and
# CITATION, inst/examples/ with the gallery's scripts, and src/ with package/src/Makefile beside
# the sources of the plug-ins and the CMakeLists.txt that builds them (no tests, benchmarks or
# fuzzers); each plug-in's help file goes with it, its test and demo blocks included.
foreach(var SOURCE WORK NAME TARBALL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_tarball.cmake: ${var} is not set")
  endif()
endforeach()

set(top ${WORK}/${NAME})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${top}/src)
file(COPY ${SOURCE}/package/DESCRIPTION ${SOURCE}/package/COPYING ${SOURCE}/package/NEWS
          ${SOURCE}/package/INDEX ${SOURCE}/package/CITATION DESTINATION ${top})
# The gallery's scripts, installed into the package's folder (not on the path).
file(COPY ${SOURCE}/examples DESTINATION ${top}/inst
     PATTERN "*.png" EXCLUDE PATTERN octave-workspace EXCLUDE PATTERN "*~" EXCLUDE)
file(COPY ${SOURCE}/package/src/Makefile ${SOURCE}/CMakeLists.txt ${SOURCE}/package/vemba.m
     DESTINATION ${top}/src)
file(COPY ${SOURCE}/core ${SOURCE}/single ${SOURCE}/arr ${SOURCE}/analytic ${SOURCE}/echo
          ${SOURCE}/imaging
          ${SOURCE}/signal ${SOURCE}/model ${SOURCE}/host
     DESTINATION ${top}/src
     PATTERN octave-workspace EXCLUDE PATTERN "*~" EXCLUDE PATTERN ".*" EXCLUDE)

file(REMOVE ${TARBALL})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${TARBALL} ${NAME}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_tarball.cmake: tar failed for ${TARBALL}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "Octave package: ${TARBALL}")
