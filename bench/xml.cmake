# bench_xml: parse and render of generated documents beside libxml2 and pugixml (benchmark-only
# dependencies).
if(TARGET arbolet_xml)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(BENCH_LIBXML2 IMPORTED_TARGET libxml-2.0)
    pkg_check_modules(BENCH_PUGIXML IMPORTED_TARGET pugixml)
  endif()
  if(BENCH_LIBXML2_FOUND AND BENCH_PUGIXML_FOUND)
    arbolet_bench(bench_xml SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_xml.cpp
                  LIBS arbolet_xml PkgConfig::BENCH_LIBXML2 PkgConfig::BENCH_PUGIXML)
  else()
    message(STATUS "bench_xml skipped: libxml2-dev and libpugixml-dev are needed")
  endif()
endif()

# tree_digest: what the node model shows of random documents, to compare two versions.
if(TARGET arbolet_xml)
  add_executable(tree_digest ${CMAKE_CURRENT_SOURCE_DIR}/tree_digest.cpp)
  target_link_libraries(tree_digest PRIVATE arbolet_xml)
  target_include_directories(tree_digest PRIVATE ${ARBOLET_SOURCE_DIR}/src)
endif()
