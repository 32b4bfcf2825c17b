# Sources whose file-local names (anonymous namespaces, using-declarations at
# file scope) clash with another file's of the same target: they stay out of
# the target's unity source. The tests keep their own list.
set(MONDARO_FUORI_UNITA
  src/link/ModBlckVettori.cpp
  src/controls/PowerIndicatore.cpp
  src/controls/SlideIndicatore.cpp
  src/controls/Tachyonizer.cpp
  src/engine/MDIFrmConnessione.cpp
  src/engine/MDIFrmTempoReale.cpp
  src/shell/FRM_ZEBPortSearch.cpp
  src/shell/ImmaginiShell.cpp)
list(TRANSFORM MONDARO_FUORI_UNITA PREPEND ${PROJECT_SOURCE_DIR}/)
set_source_files_properties(${MONDARO_FUORI_UNITA} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# Runs moc on a target only when one of its folder's files declares a
# Q_OBJECT, Q_GADGET or Q_NAMESPACE: on any other target the generated source would be
# empty, yet compiling it still reads the precompiled header. The files are
# read at the configure, so a file that comes to declare one needs a new
# configure (cmake -S . -B build), as a new file does.
function(mondaro_moc_se_serve bersaglio cartella)
  file(GLOB _file ${cartella}/*.h ${cartella}/*.cpp)
  foreach(_f IN LISTS _file)
    file(STRINGS ${_f} _dichiara REGEX "^[ \t]*Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
    if(_dichiara)
      set_target_properties(${bersaglio} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

# One static library per source folder. The folder's sources are globbed so
# that adding a file needs no edit here; a folder without sources yet becomes
# an interface library that only forwards its dependencies.
function(mondaro_libreria nome cartella)
  file(GLOB _src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${cartella}/*.cpp)
  if(_src)
    add_library(${nome} STATIC ${_src})
    target_include_directories(${nome} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${nome} PUBLIC ${ARGN})
    mondaro_moc_se_serve(${nome} ${PROJECT_SOURCE_DIR}/src/${cartella})
    if(NOT ${nome} STREQUAL "platform")
      target_precompile_headers(${nome} REUSE_FROM platform)
    else()
      target_precompile_headers(${nome} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/pch.h)
    endif()
  else()
    add_library(${nome} INTERFACE)
    target_include_directories(${nome} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${nome} INTERFACE ${ARGN})
  endif()
endfunction()

# One test executable per subsystem folder: tests/<cartella>/*.cpp, linked with
# the given libraries, the shared test support and GoogleTest.
#   SECONDI s    the executable's whole run, in seconds on an idle machine
#   PROCESSORI p the cores one of its processes keeps busy, in ctest's count
#                (default 1): test.sh runs three tests per core, since most
#                only wait on the companion or the clock; one that computes
#                for more than half of its time counts 2
# Its cases run shuffled in one process, so that state a case leaves behind
# (a widget, a flag, a generation) reaches the next one; a run that would take
# over a minute is split into GoogleTest shards, test_<cartella>.Intero.<i>/<n>,
# each shuffled in a process of its own, run side by side. With
# MONDARO_CASI_SINGOLI each case also runs in a process of its own (ctest -R
# <suite>.<case>), where a case that passes only after another one fails.
function(mondaro_test cartella)
  cmake_parse_arguments(PARSE_ARGV 1 _mt "" "SECONDI;PROCESSORI" "")
  file(GLOB _src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${cartella}/*.cpp)
  if(NOT _src)
    return()
  endif()
  set(_exe test_${cartella})
  add_executable(${_exe} ${_src})
  target_link_libraries(${_exe} PRIVATE ${_mt_UNPARSED_ARGUMENTS} supporto_test GTest::gtest GTest::gmock)
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  mondaro_moc_se_serve(${_exe} ${PROJECT_SOURCE_DIR}/tests/${cartella})
  target_precompile_headers(${_exe} REUSE_FROM supporto_test)
  add_dependencies(${_exe} dist)
  mondaro_test_intero(${_exe} "${_mt_SECONDI}" "${_mt_PROCESSORI}")
endfunction()

# The ctest tests of one test executable (see mondaro_test).
function(mondaro_test_intero _exe secondi processori)
  if(NOT secondi)
    set(secondi 1)
  endif()
  if(NOT processori)
    set(processori 1)
  endif()
  if(MONDARO_CASI_SINGOLI)
    gtest_discover_tests(${_exe}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
  endif()
  # A minute a shard: GoogleTest deals the cases out in turn, so one shard
  # can get half as much again, and none should pass two minutes.
  math(EXPR _parti "(${secondi} + 59) / 60")
  # The longest start first (ctest's COST, also on a fresh build with no
  # times of its own yet): on two cores a long one would otherwise run alone
  # at the end. Those that count two start before all that count one: ctest
  # fills each slot that frees with a test that counts one, so a two would
  # wait for the end, to run alone.
  math(EXPR _costo "${secondi} / ${_parti} + 1")
  if(processori GREATER 1)
    math(EXPR _costo "${_costo} + 10000")
  endif()
  if(_parti EQUAL 1)
    set(_nomi ${_exe}.Intero)
  else()
    set(_nomi)
    foreach(_i RANGE 1 ${_parti})
      list(APPEND _nomi ${_exe}.Intero.${_i}/${_parti})
    endforeach()
  endif()
  set(_i 0)
  foreach(_nome IN LISTS _nomi)
    add_test(NAME ${_nome}
      COMMAND ${_exe} --gtest_shuffle --gtest_random_seed=${MONDARO_SEME_MESCOLA})
    set_tests_properties(${_nome} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${_parti};GTEST_SHARD_INDEX=${_i}"
      TIMEOUT 900 COST ${_costo} PROCESSORS ${processori})
    math(EXPR _i "${_i} + 1")
  endforeach()
endfunction()
