# Helpers that turn a folder of sources into a target, so that adding a unit to an
# area needs no edit of any CMakeLists.txt.

set(VX_PCH_HEADERS <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QDate>
                   <vector> <string> <cstdint> <memory> <functional>)

function(vx_glob_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# vx_area_library(<area> <folder> <libraries below>): static library vx_<area>,
# made only when the folder holds a .cpp file.
function(vx_area_library area dir below)
  vx_glob_sources(srcs ${dir})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$|\\.h$|\\.qrc$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()
  endif()
  add_library(vx_${area} STATIC ${srcs})
  target_include_directories(vx_${area} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(vx_${area} PUBLIC ${below}
                        Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network Qt6::Xml
                        SQLite::SQLite3 ${CMAKE_DL_LIBS})
  target_precompile_headers(vx_${area} PRIVATE ${VX_PCH_HEADERS})
endfunction()

# vx_area_tests(<area> <libraries>): one GoogleTest program per test folder.
function(vx_area_tests area)
  vx_glob_sources(srcs tests/${area})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  # A peer/ folder holds second programs of the area's tests, each with a main of its own.
  list(FILTER srcs EXCLUDE REGEX "/peer/")
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${area} ${srcs})
  target_link_libraries(test_${area} PRIVATE ${ARGN} vx_testsupport GTest::gtest GTest::gmock Qt6::Test)
  target_include_directories(test_${area} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_precompile_headers(test_${area} PRIVATE ${VX_PCH_HEADERS} <gtest/gtest.h>)
  set_target_properties(test_${area} PROPERTIES UNITY_BUILD ${VX_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 8)
  # A unity file includes the test sources, so gcc takes their anonymous-namespace fixtures for a header's.
  if(VX_UNITY_TESTS)
    target_compile_options(test_${area} PRIVATE -Wno-subobject-linkage)
  endif()
  gtest_discover_tests(test_${area}
                       DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C.UTF-8"
                       DISCOVERY_TIMEOUT 60)
endfunction()
