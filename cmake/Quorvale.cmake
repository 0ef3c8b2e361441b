# The functions a fresh process runs to open a data directory and list its
# first items, then those its first edits run besides (cmake/openroad.order,
# written by scripts/open-road-order), lie side by side at the start of each core library's code, where a linker that
# takes an order is at hand: a fresh process maps code a window of pages at a
# time on its first execution there, a page fault each, so the open then
# touches a few windows instead of one for every subsystem it passes through.
# Each function has a section of its own for the linker to place. The code
# begins on a 64 KB boundary, in the file and, through the segments' alignment,
# in memory, so that the ordered block fills whole windows of that size, the
# kernel's unit of mapping a file's pages around a fault, instead of starting
# at a few kilobytes before the end of one.
include(CheckLinkerFlag)
# A profiled build brings an order written for its own code (cmake/ProfileGuided.cmake).
if(NOT KLV_OPEN_ROAD_ORDER)
  set(KLV_OPEN_ROAD_ORDER ${CMAKE_CURRENT_LIST_DIR}/openroad.order)
endif()
check_linker_flag(CXX "-fuse-ld=lld;-Wl,--symbol-ordering-file=${KLV_OPEN_ROAD_ORDER}" KLV_HAVE_ORDERING_LINKER)
function(klv_open_road_first name)
  if(KLV_HAVE_ORDERING_LINKER)
    target_compile_options(${name} PRIVATE -ffunction-sections)
    target_link_options(${name} PRIVATE -fuse-ld=lld -Wl,--symbol-ordering-file=${KLV_OPEN_ROAD_ORDER}
                        -Wl,--no-warn-symbol-ordering -Wl,-z,separate-code -Wl,-z,max-page-size=65536)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${KLV_OPEN_ROAD_ORDER})
  endif()
endfunction()

# klv_library(NAME [CORE] LINK <libs...> [TEST_LINK <libs...>])
# A deliverable: the .cpp files of the calling folder's sub-folders (one per
# subsystem or concern; tests/ and fuzz/ aside) make the shared library NAME;
# every .cpp of its tests/ folder makes one test program NAME_tests under CTest.
# Every sub-folder is on the include path, so headers are included by bare name.
function(klv_library name)
  cmake_parse_arguments(A "CORE" "" "LINK;TEST_LINK" ${ARGN})
  klv_source_folders(dirs)
  klv_folder_sources(srcs ${dirs})
  add_library(${name} SHARED ${srcs})
  # CORE: a library every program links at start-up (none is loaded by name), so
  # its thread-local data can sit in the static block: a walk reaches it once per
  # row, and the dynamic model costs a call each time.
  if(A_CORE)
    target_compile_options(${name} PRIVATE -ftls-model=initial-exec)
  endif()
  klv_open_road_first(${name})
  target_include_directories(${name} PUBLIC ${dirs})
  target_link_libraries(${name} PUBLIC ${A_LINK})
  klv_tests(${name} ${name} ${A_TEST_LINK})
endfunction()

# klv_source_folders(VAR): the calling folder itself and its sub-folders that
# hold sources, without tests/ and fuzz/.
function(klv_source_folders var)
  klv_sub_folders(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  set(${var} ${CMAKE_CURRENT_SOURCE_DIR} ${dirs} PARENT_SCOPE)
endfunction()

# klv_sub_folders(VAR <folder>): the folder's sub-folders but tests/ and fuzz/.
function(klv_sub_folders var folder)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${folder}/*)
  set(dirs)
  foreach(child ${children})
    get_filename_component(leaf ${child} NAME)
    if(IS_DIRECTORY ${child} AND NOT leaf STREQUAL "tests" AND NOT leaf STREQUAL "fuzz")
      list(APPEND dirs ${child})
    endif()
  endforeach()
  set(${var} ${dirs} PARENT_SCOPE)
endfunction()

# klv_second_build(DIRS_VAR SRCS_VAR <folder>): the sub-folders of folder (not
# tests/ and fuzz/) and their sources that a second library builds too: all
# but the klvform*.cpp files.
function(klv_second_build dirs_var srcs_var folder)
  klv_sub_folders(dirs ${folder})
  klv_folder_sources(srcs ${dirs})
  list(FILTER srcs EXCLUDE REGEX "/klvform[^/]*\\.cpp$")
  set(${dirs_var} ${dirs} PARENT_SCOPE)
  set(${srcs_var} ${srcs} PARENT_SCOPE)
endfunction()

# klv_folder_sources(VAR <folders...>): the .cpp files of the folders.
function(klv_folder_sources var)
  set(srcs)
  foreach(dir ${ARGN})
    file(GLOB dsrcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND srcs ${dsrcs})
  endforeach()
  set(${var} ${srcs} PARENT_SCOPE)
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

# klv_plugin(NAME LINK <libs...> [SCRIPTS <rc files...>] [TEST_LINK <libs...>]
#            [SECOND_BUILD_OF <folder>])
# A plug-in loaded by name. The sources of the calling folder's sub-folders build
# once as objects NAME_objects with hidden visibility: the shared library NAME
# (exporting only its entries, and the resource script embedded from SCRIPTS
# when given) and the test program NAME_tests both take them. With
# SECOND_BUILD_OF, the sources of that folder's sub-folders are built into
# NAME as well, all but those named klvform*.cpp (that library's own); hidden,
# they are this library's own classes, apart from the other library's.
function(klv_plugin name)
  cmake_parse_arguments(A "" "SECOND_BUILD_OF" "LINK;SCRIPTS;TEST_LINK" ${ARGN})
  klv_source_folders(dirs)
  klv_folder_sources(srcs ${dirs})
  if(A_SECOND_BUILD_OF)
    klv_second_build(shared_dirs shared_srcs ${A_SECOND_BUILD_OF})
    list(APPEND dirs ${shared_dirs})
    list(APPEND srcs ${shared_srcs})
  endif()
  add_library(${name}_objects OBJECT ${srcs})
  set_target_properties(${name}_objects PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name}_objects PUBLIC ${dirs})
  target_link_libraries(${name}_objects PUBLIC ${A_LINK})

  set(script)
  if(A_SCRIPTS)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_script.cpp)
    add_custom_command(OUTPUT ${script}
      COMMAND rcembed ${script} ${A_SCRIPTS}
      DEPENDS rcembed ${A_SCRIPTS}
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      COMMENT "Embedding resources of ${name}")
  endif()
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects> ${script})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${A_LINK})
  klv_tests(${name} ${name}_objects ${A_TEST_LINK})
endfunction()

# klv_own_scripts(VAR): the resource scripts of the calling folder's resources/.
function(klv_own_scripts var)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.rc)
  list(SORT scripts)
  set(${var} ${scripts} PARENT_SCOPE)
endfunction()
