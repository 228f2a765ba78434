# Graph and strip-chart controls of the toolkit. Included by platform/toolkit/CMakeLists.txt,
# which builds these files into hx_toolkit together with the toolkit core.
set(HX_TOOLKIT_GRAPH_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/axismath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/axismath.h
    ${CMAKE_CURRENT_LIST_DIR}/graphapi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphdata.h
    ${CMAKE_CURRENT_LIST_DIR}/graphwidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graphwidget.h
    ${CMAKE_CURRENT_LIST_DIR}/plotpaint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plotpaint.h
    ${CMAKE_CURRENT_LIST_DIR}/plotseam.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plotwidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plotwidget.h
    ${CMAKE_CURRENT_LIST_DIR}/stripchart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stripchart.h
    ${CMAKE_CURRENT_LIST_DIR}/tkcolor.h
    ${CMAKE_CURRENT_LIST_DIR}/zoompan.cpp
)
