# bench_tree_list: the tree list beside a QTreeView over a QStandardItemModel, offscreen.
if(TARGET arbolet_widgets)
  arbolet_bench(bench_tree_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_tree_list.cpp LIBS arbolet_widgets)
endif()
