# Helpers that turn a folder of sources into a target, so that adding a unit to an
# area needs no edit of any CMakeLists.txt.

include(${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake)

# The headers most units read, Qt's widgets among them: parsed and their templates instantiated
# once here rather than in every unity batch, which spent a fifth to a quarter of its time on them.
set(VX_PCH_HEADERS <QtCore/QString> <QtCore/QByteArray> <QtCore/QList> <QtCore/QDate> <QtCore/QStringList>
                   <QtCore/QPointer> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QCoreApplication>
                   <QtCore/QSettings> <QtCore/QTimer> <QtCore/QSet> <QtCore/QLocale> <QtCore/QRegularExpression>
                   <QtCore/QVariant> <QtCore/QDateTime>
                   <QtGui/QAction> <QtGui/QKeyEvent> <QtGui/QPainter> <QtGui/QPixmap> <QtGui/QColor>
                   <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QApplication> <QtWidgets/QToolButton>
                   <QtWidgets/QLabel> <QtWidgets/QGroupBox> <QtWidgets/QLineEdit> <QtWidgets/QButtonGroup>
                   <QtWidgets/QRadioButton> <QtWidgets/QCheckBox> <QtWidgets/QBoxLayout> <QtWidgets/QGridLayout>
                   <QtWidgets/QFormLayout> <QtWidgets/QHeaderView> <QtWidgets/QStyle> <QtWidgets/QTreeWidget>
                   <QtWidgets/QListWidget> <QtWidgets/QComboBox> <QtWidgets/QTabWidget> <QtWidgets/QFrame>
                   <QtWidgets/QPlainTextEdit> <QtWidgets/QTableView> <QtWidgets/QStatusBar> <QtWidgets/QSpinBox>
                   <QtWidgets/QStyledItemDelegate> <QtWidgets/QMessageBox>
                   <vector> <string> <cstdint> <cstring> <memory> <functional> <algorithm> <array> <optional>
                   <map> <set> <unordered_map> <cmath> <limits> <utility> <atomic> <filesystem>)
# The test code's own: gtest and the Qt test library.
set(VX_TEST_PCH_HEADERS <gtest/gtest.h> <QtTest/QTest> <QtCore/QTemporaryDir> <QtCore/QProcess>
                        <random> <thread> <chrono> <stdexcept> <sstream> <fstream>)

function(vx_glob_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# The precompiled headers: one for every area library and one for the test programs, each built
# once by a target of its own (vx_pch, vx_test_pch) with the flags of those it serves; a header
# made for each target cost what a batch of a dozen units does.
function(vx_pch_target name)
  set(src ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// The target that compiles the shared precompiled header.\n")
  endif()
  add_library(${name} STATIC ${src})
  target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network Qt6::Xml
                        ${ARGN})
  # clang stamps a header with its build time, which a header restored from the cache would not
  # match.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-Xclang -fno-pch-timestamp>)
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
  set_target_properties(vx_${area} PROPERTIES AUTOMOC ON)
  target_include_directories(vx_${area} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(vx_${area} PUBLIC ${below}
                        Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Network Qt6::Xml
                        SQLite::SQLite3 ${CMAKE_DL_LIBS})
  if(NOT TARGET vx_pch)
    vx_pch_target(vx_pch)
    target_precompile_headers(vx_pch PRIVATE ${VX_PCH_HEADERS})
  endif()
  target_precompile_headers(vx_${area} REUSE_FROM vx_pch)
  vx_unity(vx_${area} ${VX_UNITY_AREAS} ${VX_UNITY_AREA_BATCH})
  foreach(src IN LISTS cpps)
    file(RELATIVE_PATH unit ${CMAKE_SOURCE_DIR} ${src})
    if(unit IN_LIST VX_UNITY_ALONE)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# vx_optimise_in_debug(<target>...): -O2 for these targets in a debug build (VX_OPTIMISE_STORE);
# the later option wins over the configuration's -O0, and -g stays.
function(vx_optimise_in_debug)
  if(VX_OPTIMISE_STORE)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O2>)
    endforeach()
  endif()
endfunction()

# vx_unity(<target> <on> <batch size>): compiles the target's sources in batches, so that
# the Qt and project headers they share are read once a batch rather than once a file. The
# batches' final size is set by vx_unity_batches() once every source is known.
function(vx_unity target on batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${on} UNITY_BUILD_BATCH_SIZE ${batch}
                                             VX_UNITY_BATCH ${batch})
  # A unity file includes the sources, so gcc takes their anonymous namespaces for a header's.
  if(on)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    set_property(GLOBAL APPEND PROPERTY VX_UNITY_TARGETS ${target})
    # The moc output joins a batch through a unit that includes it: compiled alone it cost a
    # batch's share of the templates and types it shares with the area's units again.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set(mocs ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp)
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/${target}_mocs.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${mocs}\"\n")
      set_source_files_properties(${mocs} PROPERTIES HEADER_FILE_ONLY ON)
      set_source_files_properties(${unit} PROPERTIES SKIP_AUTOGEN ON)
      target_sources(${target} PRIVATE ${unit})
    endif()
  endif()
endfunction()

# vx_unity_batches(): the batch size of each target compiled in batches, as near its asked size
# as makes batches of one size: a batch costs its precompiled header, its shared templates and
# their code once whatever it holds, so a short last batch (32 units and then 1) costs nearly
# what a full one does. The count of batches is the units over the asked size, rounded; a batch
# then holds up to half as much again as asked. Called once every target is made, as sources
# come after vx_unity().
function(vx_unity_batches)
  get_property(targets GLOBAL PROPERTY VX_UNITY_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(batch ${target} VX_UNITY_BATCH)
    get_target_property(srcs ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(count 0)
    foreach(src IN LISTS srcs)
      if(NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
      # CMake leaves a unit with flags of its own out of the batches, as it does one marked alone.
      set(batched TRUE)
      foreach(prop SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${prop})
        if(value)
          set(batched FALSE)
        endif()
      endforeach()
      if(batched)
        math(EXPR count "${count} + 1")
      endif()
    endforeach()
    math(EXPR batches "(2 * ${count} + ${batch}) / (2 * ${batch})")
    if(batches LESS 1)
      set(batches 1)
    endif()
    math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
    if(size LESS 1)
      set(size 1)
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
  endforeach()
endfunction()

# vx_unity_names_checks(): for each target compiled in unity batches, a step of the build that
# fails when two of its batched units define one file-local name (cmake/unity_names.py). The
# batches change as units come, so the whole target is checked, not today's batches. Called once
# every target is made; a target's check reruns when one of its units changes.
function(vx_unity_names_checks)
  get_property(targets GLOBAL PROPERTY VX_UNITY_TARGETS)
  set(script ${CMAKE_SOURCE_DIR}/cmake/unity_names.py)
  set(stamps "")
  foreach(target IN LISTS targets)
    get_target_property(srcs ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(units "")
    foreach(src IN LISTS srcs)
      if(NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
      get_source_file_property(alone ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      if(NOT alone)
        list(APPEND units ${path})
      endif()
    endforeach()
    set(manifest ${CMAKE_BINARY_DIR}/unity-names/${target}.txt)
    list(JOIN units "\n" lines)
    file(GENERATE OUTPUT ${manifest} CONTENT "${target}\n${lines}\n")
    set(stamp ${CMAKE_BINARY_DIR}/unity-names/${target}.stamp)
    add_custom_command(OUTPUT ${stamp}
                       COMMAND Python3::Interpreter ${script} ${manifest}
                       COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                       DEPENDS ${script} ${manifest} ${units}
                       COMMENT "Checking the file-local names of ${target}'s unity batches"
                       VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(vx_unity_names ALL DEPENDS ${stamps})
endfunction()

# vx_test_pch(<target>): the test programs' precompiled header (Qt's test library is given one
# folder for all of them, see the top CMakeLists.txt), made with the flags of tests/.
function(vx_test_pch target)
  if(NOT TARGET vx_test_pch)
    vx_pch_target(vx_test_pch GTest::gtest GTest::gmock Qt6::Test)
    target_precompile_headers(vx_test_pch PRIVATE ${VX_PCH_HEADERS} ${VX_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM vx_test_pch)
endfunction()

# vx_area_tests(<area> <libraries>): one GoogleTest program per test folder.
# The environment of the cases gtest_discover_tests finds. Its PROPERTIES hand a list value to
# each case cut at its first element (CMake 3.25: "A=1;B=2" gives the case A=1 alone), so the
# list is set on the found cases by a script ctest reads after the discovery's own. aList: the
# discovery's TEST_LIST (the default "<target>_TESTS" unless it was given one).
function(vx_discovered_environment aList env)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${aList}_environment.cmake")
  file(WRITE "${script}"
       "foreach(vx_case IN LISTS ${aList})\n"
       "  set_tests_properties(\"\${vx_case}\" PROPERTIES ENVIRONMENT \"${env}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

function(vx_area_tests area)
  vx_glob_sources(srcs tests/${area})
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  # A peer/ folder holds second programs of the area's tests, each with a main of its own.
  list(FILTER srcs EXCLUDE REGEX "/peer/")
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${area} ${srcs})
  set_target_properties(test_${area} PROPERTIES AUTOMOC ON)
  target_link_libraries(test_${area} PRIVATE ${ARGN} vx_testsupport GTest::gtest GTest::gmock Qt6::Test)
  target_include_directories(test_${area} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  vx_test_pch(test_${area})
  vx_unity(test_${area} ${VX_UNITY_TESTS} ${VX_UNITY_TEST_BATCH})
  set(env "QT_QPA_PLATFORM=offscreen;TZ=UTC;LC_ALL=C.UTF-8")
  if(VX_TEST_EACH)
    gtest_discover_tests(test_${area}
                         DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT 60)
    vx_discovered_environment(test_${area}_TESTS "${env}")
    return()
  endif()
  # A test case in a process of its own costs the program's start and the Qt set-up each time,
  # several times what most cases take; the program runs in a few shards instead (about one
  # per eight files, or VX_TEST_SHARDS_<area>), which keeps ctest's jobs busy. --gtest_filter
  # picks single cases.
  list(LENGTH srcs files)
  math(EXPR shards "${files} / 8 + 1")
  if(VX_TEST_SHARDS_${area})
    set(shards ${VX_TEST_SHARDS_${area}})
  endif()
  # A case that alone takes a shard's share or more would make its shard the suite's tail: each
  # "<entry>=<gtest filter>" of VX_TESTS_APART_<area> is an entry <area>.<entry> of its own, left
  # out of the shards. One that finds no case fails, so that a renamed case is not lost from view.
  set(apart "")
  foreach(item IN LISTS VX_TESTS_APART_${area})
    string(FIND "${item}" "=" eq)
    string(SUBSTRING "${item}" 0 ${eq} entry)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${item}" ${from} -1 filter)
    add_test(NAME ${area}.${entry} COMMAND test_${area} --gtest_filter=${filter})
    set_tests_properties(${area}.${entry} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 1500
                         FAIL_REGULAR_EXPRESSION "\\[==========\\] 0 tests from")
    list(APPEND apart ${filter})
  endforeach()
  if(apart)
    list(JOIN apart ":" apart)
    set(env "${env};GTEST_FILTER=-${apart}")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${area}.shard${i} COMMAND test_${area})
    set_tests_properties(${area}.shard${i} PROPERTIES
                         ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}" TIMEOUT 1500)
  endforeach()
endfunction()
