# bench_tree_change: changes of a 50 MB page in the tree view, with validation after each
# change and without: the change's time, the next key's wait and the memory they keep.
if(TARGET arbolet_editor)
  arbolet_bench(bench_tree_change SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_tree_change.cpp LIBS arbolet_editor)
endif()
