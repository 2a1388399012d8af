if(TARGET arbolet_dtd)
  arbolet_bench(bench_dtd SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_dtd.cpp LIBS arbolet_dtd)
endif()
