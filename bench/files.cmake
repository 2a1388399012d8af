if(TARGET arbolet_text)
  arbolet_bench(bench_files SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_files.cpp LIBS arbolet_text)
endif()
