# bench_wait: a real document window on large pages: open, view switches, typed keys, long lines.
if(TARGET arbolet_editor)
  arbolet_bench(bench_wait SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_wait.cpp LIBS arbolet_editor)
endif()
