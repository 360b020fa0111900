# orv_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test case runs as its own ctest entry in a fresh
# hermetic /boot root with the fixed clock (see tests/common/TestMain.cpp).
function(orv_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE orv_testmain ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 ENVIRONMENT "ORV_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# orv_fuzz(<name> SOURCES <files...> LIBS <targets...>): a libFuzzer target (ORV_FUZZ=ON, clang).
function(orv_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# orv_tests_in_folder(<prefix> LIBS <targets...>): one test executable per *Test.cpp in this
# folder, named <prefix>_<file>, so that several people can add test files without touching
# the same CMakeLists.txt.
function(orv_tests_in_folder prefix)
  cmake_parse_arguments(T "" "" "LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(file IN LISTS files)
    get_filename_component(stem ${file} NAME_WE)
    orv_test(${prefix}_${stem} SOURCES ${file} ${T_EXTRA_SOURCES} LIBS ${T_LIBS})
  endforeach()
endfunction()

# orv_subfolders(): add_subdirectory for every direct subfolder with a CMakeLists.txt.
macro(orv_subfolders)
  file(GLOB _orv_subs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _orv_subs)
  foreach(_orv_sub IN LISTS _orv_subs)
    if(IS_DIRECTORY ${_orv_sub} AND EXISTS ${_orv_sub}/CMakeLists.txt)
      add_subdirectory(${_orv_sub})
    endif()
  endforeach()
endmacro()
