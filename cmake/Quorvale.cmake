# klv_library(NAME LINK <libs...> [TEST_LINK <libs...>])
# A deliverable: every .cpp of the calling folder makes the shared library NAME;
# every .cpp of its tests/ folder makes one test program NAME_tests under CTest.
function(klv_library name)
  cmake_parse_arguments(A "" "" "LINK;TEST_LINK" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LINK})
  klv_tests(${name} ${name} ${A_TEST_LINK})
endfunction()

# klv_tests(NAME <libs...>): the test program of folder tests/, if it has sources.
function(klv_tests name)
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${name}_tests ${tsrcs})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${ARGN} KLVTestMain GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
