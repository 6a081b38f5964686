# brct_gtest(NAME SOURCES ... LIBS ...): a GoogleTest executable run by CTest.
function(brct_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/gtest_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  # The environment comes from our own main(): discovery would pass only one variable.
  target_compile_definitions(${name} PRIVATE
    BRCT_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BRCT_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_dependencies(${name} brct_data)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

# brct_qtest(NAME SOURCES ... LIBS ...): a Qt Test executable run by CTest.
function(brct_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  add_dependencies(${name} brct_data)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BRCT_SOURCE_DIR=${CMAKE_SOURCE_DIR};BRCT_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()

# brct_wm_qtest(NAME SOURCES ... LIBS ...): a Qt Test executable run by CTest under its own
# X server and window manager (tests/support/xvfb-wm.sh: Xvfb + openbox on a free display).
# Skipped, with the reason, only where Xvfb or openbox is not installed.
function(brct_wm_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  add_dependencies(${name} brct_data)
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/xvfb-wm.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77
    ENVIRONMENT "BRCT_SOURCE_DIR=${CMAKE_SOURCE_DIR};BRCT_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
