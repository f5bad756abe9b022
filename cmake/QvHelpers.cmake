# qv_library(NAME [DIR dir] LINK ...): a static library of every .cpp/.h in DIR (default: the current
# folder, not recursing), so adding a unit is adding its two files.
function(qv_library name)
  cmake_parse_arguments(A "" "DIR" "PUBLIC;PRIVATE" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h ${A_DIR}/*.qrc)
  file(GLOB _cpp CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  if(NOT _cpp)
    # A layer with no units yet still gives its dependants something to link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${A_DIR})
    target_link_libraries(${name} INTERFACE qv_options ${A_PUBLIC})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${A_DIR})
  target_link_libraries(${name} PUBLIC qv_options ${A_PUBLIC} PRIVATE ${A_PRIVATE})
endfunction()

# qv_tests(NAME [GUI] LINK ...): one GoogleTest binary of every .cpp in the current folder; each test
# is its own CTest entry. GUI tests get a QApplication (offscreen), the others a QCoreApplication.
function(qv_tests name)
  cmake_parse_arguments(A "GUI" "" "LINK" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(A_GUI)
    set(_main qv_testmain_gui)
  else()
    set(_main qv_testmain_core)
  endif()
  target_link_libraries(${name} PRIVATE qv_options ${A_LINK} ${_main} qv_testing GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QV_SHARED_DIR="${QV_SHARED_DIR}" QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_PROGRAM_DIR="${QV_PROGRAM_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endfunction()
