# bench_common: typing, the undo snapshot and undo/redo in the source editor field holding a
# large document (offscreen Qt).
if(TARGET arbolet_widgets)
  arbolet_bench(bench_common SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_common.cpp LIBS arbolet_widgets)
endif()
