if(TARGET arbolet_validation)
  arbolet_bench(bench_validation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_validation.cpp LIBS arbolet_validation)
endif()
