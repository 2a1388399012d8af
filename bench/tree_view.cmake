# bench_tree_view: the XML tree view on a parsed 20 MB XHTML document, against its parse time.
if(TARGET arbolet_widgets)
  arbolet_bench(bench_tree_view SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_tree_view.cpp LIBS arbolet_widgets)
endif()
