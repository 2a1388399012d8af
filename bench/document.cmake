# bench_document: a 20 MB and a 100 MB XHTML file opened into a document window until its first
# paint, and saved; against the parse alone and libxml2's DOM of the same file, in the same run.
if(TARGET arbolet_editor)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(BENCH_DOC_LIBXML2 IMPORTED_TARGET libxml-2.0)
  endif()
  if(BENCH_DOC_LIBXML2_FOUND)
    arbolet_bench(bench_document SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_document.cpp
                  LIBS arbolet_editor PkgConfig::BENCH_DOC_LIBXML2)
  else()
    message(STATUS "bench_document skipped: libxml2-dev is needed")
  endif()
endif()
