# bench_property_viewer: a tree row selected whose attribute holds a value of megabytes, with the
# property viewer open.
if(TARGET arbolet_editor AND TARGET arbolet_ui_properties)
  arbolet_bench(bench_property_viewer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_property_viewer.cpp
                LIBS arbolet_editor arbolet_ui_properties)
endif()
