# One helper per target kind keeps every dependency edge visible.

# The unity batches and the tests' precompiled headers parse Qt's headers once for many
# compiles. Behind a compiler cache both are off unless asked for: the cache saves the
# parsing already, and it keys on single files.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(PNX_PARSE_ONCE_DEFAULT OFF)
else()
  set(PNX_PARSE_ONCE_DEFAULT ON)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/UnityGroups.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TestPch.cmake)

function(pnx_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  if(PNX_UNITY_BUILD)
    # The files of one line of UnityGroups.cmake compile as one.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    foreach(src IN LISTS ARG_SOURCES)
      get_filename_component(abs ${src} ABSOLUTE)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
      get_property(group GLOBAL PROPERTY PNX_UNITY_GROUP_${rel})
      if(group)
        set_source_files_properties(${src} PROPERTIES UNITY_GROUP ${group})
      endif()
    endforeach()
  endif()
endfunction()

# A test's class is moc'ed from its file alone. Qt's automatic moc would follow the file's
# includes through some thousand headers, a second a test, for the same output: a test class
# names its types and needs nothing from them. A test with a class of its own to moc in a
# header, or with a second source file, keeps the automatic moc.
function(pnx_test_own_moc name)
  foreach(src IN LISTS ARGN)
    if(src STREQUAL "${name}.cpp")
      continue()
    endif()
    if(NOT src MATCHES "\\.h$")
      return()
    endif()
    get_filename_component(header ${src} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    file(STRINGS ${header} classes REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(classes)
      return()
    endif()
  endforeach()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_moc)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${dir}/${name}.moc
    COMMAND Qt6::moc ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp -o ${dir}/${name}.moc
    DEPENDS ${name}.cpp
    VERBATIM)
  target_sources(${name} PRIVATE ${dir}/${name}.moc)
  target_include_directories(${name} PRIVATE ${dir})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endfunction()

# pnx_add_test(tst_Name [SOURCES a.cpp ...] DEPENDS libs LABELS unit|db|gui|server)
# The source defaults to tst_Name.cpp in the current folder.
# Qt wants its runtime folder private to the user.
set(PNX_XDG_RUNTIME ${PROJECT_BINARY_DIR}/xdg-runtime)
file(MAKE_DIRECTORY ${PNX_XDG_RUNTIME})
file(CHMOD ${PNX_XDG_RUNTIME} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(pnx_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPENDS;LABELS" ${ARGN})
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES ${name}.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  pnx_test_own_moc(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} pnx_testsupport Qt6::Test)
  target_compile_options(${name} PRIVATE ${PNX_TEST_COMMON_OPTIONS})
  set_property(GLOBAL APPEND PROPERTY PNX_TESTS ${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=ja_JP.UTF-8;LC_ALL=C.UTF-8;TZ=Asia/Tokyo;XDG_RUNTIME_DIR=${PNX_XDG_RUNTIME};PNX_PROGRAM_DIR=${PNX_PROGRAM_DIR};PNX_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/NoWidgets.cmake)
