# Graph and strip-chart controls of the toolkit. Included by platform/toolkit/CMakeLists.txt,
# which builds these files into hx_toolkit together with the toolkit core.
set(HX_TOOLKIT_GRAPH_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/plotseam.cpp
)
