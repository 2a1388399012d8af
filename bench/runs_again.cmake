# bench_runs_again: a 50 MB page's validation run again (after each tree change, Validate over)
# and its memory afterwards, Undo and Redo after 20 changes, and the Undo of the first change
# of a 200 MB page with the memory around it.
if(TARGET arbolet_editor)
  arbolet_bench(bench_runs_again SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_runs_again.cpp LIBS arbolet_editor)
endif()
