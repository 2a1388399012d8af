# bench_holders: a holder palette window opened on holders of tens of thousands of items, as
# DTD To Holder makes them, against reading the same file.
if(TARGET arbolet_holders)
  arbolet_bench(bench_holders SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_holders.cpp LIBS arbolet_holders)
endif()
