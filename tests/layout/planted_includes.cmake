# The layering check on a copy of the folders with planted files: it names
# every include and link that points up or sideways, in whatever form it is
# written, and none that points down.
# Run as: cmake -DSOURCE=<checkout> -DCHECK=<check_includes.cmake> -DWORK=<scratch folder> -P planted_includes.cmake
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${WORK})
foreach(folder core script media nodes keyframe platform res kit library dialogs editors tree app)
  file(COPY ${SOURCE}/${folder} DESTINATION ${WORK}
       FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp" PATTERN "CMakeLists.txt")
endforeach()

# file | the line written in it | whether the check must name it
set(cases
    "tree/PlantedAngled.cpp|#include <app/QbBuildDoc.h>|fault"
    "tree/PlantedParent.cpp|#include \"../app/QbBuildDoc.h\"|fault"
    "tree/PlantedDotParent.cpp|#include \"./../editors/IFSPropSheet.h\"|fault"
    "tree/PlantedThrough.cpp|#include \"dialogs/../editors/IFSPropSheet.h\"|fault"
    "tree/PlantedMissing.cpp|  #  include \"../editors/NoSuchSheet.h\"|fault"
    "library/ui/PlantedTwoUp.cpp|#include \"../../app/QbBuildDoc.h\"|fault"
    "dialogs/PlantedSideways.h|#include <library/ui/LibSelectDlg.h>|fault"
    "core/PlantedQt.cpp|#include <QString>|fault"
    "tree/PlantedOwnDot.cpp|#include \"./TreeView.h\"|ok"
    "tree/PlantedOwnPlain.cpp|#include \"TreeView.h\"|ok"
    "tree/PlantedAngledDown.cpp|#include <dialogs/UseDlg.h>|ok"
    "tree/PlantedTests.cpp|#include \"../tests/support/QbTest.h\"|ok"
    "tree/PlantedSystem.cpp|#include <QString>|ok"
    "library/ui/PlantedParentDown.cpp|#include \"../Library.h\"|ok"
    "editors/PlantedOutside.cpp|#include \"../../elsewhere/app/Thing.h\"|ok")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  file(WRITE ${WORK}/${file} "${line}\n")
endforeach()
file(APPEND ${WORK}/tree/CMakeLists.txt "target_link_libraries(qbtree PRIVATE qbapp)\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE=${WORK} -P ${CHECK} RESULT_VARIABLE result OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed the planted files:\n${out}")
endif()
set(wrong "")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 verdict)
  string(FIND "${out}" "${file}: ${line}" at)
  if(verdict STREQUAL "fault" AND at LESS 0)
    list(APPEND wrong "not named: ${case}")
  elseif(verdict STREQUAL "ok" AND at GREATER_EQUAL 0)
    list(APPEND wrong "named: ${case}")
  endif()
endforeach()
string(FIND "${out}" "tree/CMakeLists.txt links qbapp" at)
if(at LESS 0)
  list(APPEND wrong "not named: the tree linking qbapp")
endif()
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "The check judged wrongly:\n  ${text}\nIts output:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
