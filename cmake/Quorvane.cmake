# Build helpers shared by every folder of the tree.
#
# qv_library(NAME DIR [DEPS ...]) makes one static library from the .cpp files directly in DIR
# (an interface library while DIR has none yet), with the tree's root on the include path, so that
# headers are included as "park/MapElement.h".
function(qv_library name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    if(ARGN)
      target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# qv_test(NAME DIR [LABELS l1 l2] [DEPS ...]) makes one GoogleTest executable from the .cpp files in
# DIR and registers its tests with CTest. Tests labelled "sanitize" also run in the sanitizer build.
function(qv_test name dir)
  cmake_parse_arguments(T "" "" "LABELS;DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QV_PARKS_DIR="${QV_PARKS_DIR}"
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${T_LABELS}")
  set_property(GLOBAL APPEND PROPERTY QV_ALL_TESTS ${name})
endfunction()

# qv_add_children(): add_subdirectory for every child folder that has a CMakeLists.txt, so that a
# new tool, test folder or benchmark joins the build without editing its parent.
function(qv_add_children)
  file(GLOB _children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT _children)
  foreach(_c IN LISTS _children)
    if(IS_DIRECTORY "${_c}" AND EXISTS "${_c}/CMakeLists.txt")
      add_subdirectory("${_c}")
    endif()
  endforeach()
endfunction()
