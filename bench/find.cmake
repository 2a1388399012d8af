# bench_find: the source view's text search and the sibling sort on large inputs.
if(TARGET arbolet_find)
  arbolet_bench(bench_find SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_find.cpp LIBS arbolet_find)
endif()
