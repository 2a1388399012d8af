# Validation and DTD parsing side by side with libxml2 (a benchmark-only dependency).
find_package(LibXml2)
if(TARGET arbolet_dtd AND LibXml2_FOUND)
  arbolet_bench(bench_dtd_validation SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_dtd_validation.cpp
                LIBS arbolet_dtd LibXml2::LibXml2)
endif()
