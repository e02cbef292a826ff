# One static library per source folder. Sources are picked up by glob so that a
# new file needs no edit here; CONFIGURE_DEPENDS re-runs the glob on build.
function(zelk_library name)
  cmake_parse_arguments(ZL "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    # Headers are named by their path from the project root; a folder's own
    # directory is not an include directory, so no bare name crosses folders.
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ZL_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ZL_DEPS})
  endif()
endfunction()
