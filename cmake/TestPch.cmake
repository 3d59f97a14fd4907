# Nearly all of a test's compile is parsing QTest's and Qt's other headers. The tests share one
# precompiled header per set of Qt modules they see: the compiler takes a precompiled header
# only where the Qt macros it was made with (QT_WIDGETS_LIB, QT_GUI_LIB, ...) are the test's.
# Measured on two processors, it takes a third off a test's compile. With six or more compiles
# at once the loading of the 180 MB header costs more than it saves here: -DPNX_TEST_PCH=OFF.
# Behind a compiler cache it is off unless asked for, as the unity batches are.
option(PNX_TEST_PCH "Compile the tests against precompiled Qt headers" ${PNX_PARSE_ONCE_DEFAULT})

# Qt's test macros name each test's own folders; no test reads them (no QFINDTESTDATA), and
# a macro that differs between tests would keep them from sharing a precompiled header.
set(PNX_TEST_COMMON_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
# A test's own code runs once a case and is mostly Qt's test macros: -O1 compiles it in two
# thirds of -O2's time (measured on the largest test), and the libraries it tests keep -O2.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(APPEND PNX_TEST_COMMON_OPTIONS -O1)
endif()

# The Qt modules a target compiles against: its links and, through them, every usage
# requirement that reaches its compile (link-only ones do not).
function(pnx_qt_modules_of target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen "")
  set(modules "")
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<LINK_ONLY:" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "^Qt6?::([A-Za-z]+)$")
      list(APPEND modules ${CMAKE_MATCH_1})
    endif()
    if(TARGET ${item})
      get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND queue ${next})
      endif()
    endif()
  endwhile()
  list(REMOVE_DUPLICATES modules)
  list(SORT modules)
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

# Called once every test is defined (their links may be added after pnx_add_test).
function(pnx_test_pch_apply)
  if(NOT PNX_TEST_PCH)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY PNX_TESTS)
  foreach(test IN LISTS tests)
    pnx_qt_modules_of(${test} modules)
    string(JOIN "_" key ${modules})
    set(pch pnx_testpch_${key})
    if(NOT TARGET ${pch})
      add_library(${pch} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TestPch.cpp)
      list(TRANSFORM modules PREPEND "Qt6::" OUTPUT_VARIABLE qt_targets)
      target_link_libraries(${pch} PRIVATE ${qt_targets})
      target_compile_options(${pch} PRIVATE ${PNX_TEST_COMMON_OPTIONS})
      set_target_properties(${pch} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
      target_precompile_headers(${pch} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestPch.h)
    endif()
    target_precompile_headers(${test} REUSE_FROM ${pch})
    # A precompiled header the compiler will not take is an error here, not a slow build.
    target_compile_options(${test} PRIVATE -Werror=invalid-pch)
  endforeach()
endfunction()
