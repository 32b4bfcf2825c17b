# The meta-object sources of a folder: moc run on each header that declares a
# Q_OBJECT, Q_GADGET or Q_NAMESPACE, each by a rule of its own that waits only
# for its header, into `risultato`. The toolkit's automatic moc would make
# every target built on the folder's wait until each library the folder links
# is built, which chains the libraries' compiles one layer after another. A
# source file that declares one (whose moc output it would include) turns
# the automatic moc on instead. The files are read at the configure, so a file
# that comes to declare one needs a new configure (cmake -S . -B build), as a
# new file does.
function(mondaro_moc risultato bersaglio cartella)
  file(GLOB _file ${cartella}/*.h ${cartella}/*.cpp)
  set(_intestazioni)
  foreach(_f IN LISTS _file)
    file(STRINGS ${_f} _dichiara REGEX "^[ \t]*Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
    if(_dichiara)
      if(_f MATCHES "\\.cpp$")
        set_target_properties(${bersaglio} PROPERTIES AUTOMOC ON)
      else()
        list(APPEND _intestazioni ${_f})
      endif()
    endif()
  endforeach()
  set(_moc)
  # The clang check parses our sources only: the meta-object sources hold no
  # code of ours, and their rules would wait for libraries it never builds.
  if(_intestazioni AND NOT MONDARO_SOLO_SINTASSI)
    qt_wrap_cpp(_moc ${_intestazioni} TARGET ${bersaglio})
    target_sources(${bersaglio} PRIVATE ${_moc})
  endif()
  set(${risultato} ${_moc} PARENT_SCOPE)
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
    mondaro_moc(_moc ${nome} ${PROJECT_SOURCE_DIR}/src/${cartella})
    if(MONDARO_INTESTAZIONE_LIBRERIE AND ${nome} STREQUAL "platform")
      target_precompile_headers(${nome} PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/pch.h)
    elseif(MONDARO_INTESTAZIONE_LIBRERIE)
      target_precompile_headers(${nome} REUSE_FROM platform)
    endif()
  else()
    add_library(${nome} INTERFACE)
    target_include_directories(${nome} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${nome} INTERFACE ${ARGN})
  endif()
  if(MONDARO_UNITA_SANITIZZATE)
    # The twin compiles the same meta-object sources.
    mondaro_libreria_sanitizzata(${nome} "${_src};${_moc}" ${ARGN})
  endif()
endfunction()

# A target's twin built with the sanitizers: <nome>_san for each name that has
# one, the name itself otherwise (the toolkit, GoogleTest, the companion's
# own libraries, which run the same in both). Decided when the build is
# generated, so that a twin defined later is found too.
function(mondaro_gemelli_sanitizzati risultato)
  set(_r)
  foreach(_d IN LISTS ARGN)
    if(_d MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      list(APPEND _r "$<IF:$<TARGET_EXISTS:${_d}_san>,${_d}_san,${_d}>")
    else()
      list(APPEND _r ${_d})
    endif()
  endforeach()
  set(${risultato} ${_r} PARENT_SCOPE)
endfunction()

# The library `nome` once more with both sanitizers, as <nome>_san: built only
# for what needs it (test.sh's unit executables), at -O0, which halves its
# compile time against -O2 with the sanitizers and costs little at run time in
# tests that mostly wait; line tables still name each frame of a report. By
# clang where it is at hand (MONDARO_LANCIATORE_GEMELLE, CMakeLists.txt).
function(mondaro_libreria_sanitizzata nome sorgenti)
  mondaro_gemelli_sanitizzati(_dip ${ARGN})
  if(sorgenti)
    add_library(${nome}_san STATIC EXCLUDE_FROM_ALL ${sorgenti})
    target_include_directories(${nome}_san PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${nome}_san PUBLIC ${_dip})
    target_compile_options(${nome}_san PRIVATE ${MONDARO_OPZIONI_SANITIZZATORI} -O0)
    target_compile_definitions(${nome}_san PRIVATE MONDARO_SANITIZZATORI=1)
    target_link_options(${nome}_san INTERFACE -fsanitize=address,undefined)
    set_target_properties(${nome}_san PROPERTIES CXX_COMPILER_LAUNCHER "${MONDARO_LANCIATORE_GEMELLE}")
    get_target_property(_automoc ${nome} AUTOMOC)
    if(_automoc)
      set_target_properties(${nome}_san PROPERTIES AUTOMOC ON)
    endif()
    if(NOT ${nome} STREQUAL "platform")
      target_precompile_headers(${nome}_san REUSE_FROM platform_san)
    else()
      target_precompile_headers(${nome}_san PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/pch.h)
      # The twins' precompiled header alone, the head of their chain: it
      # needs nothing built, so test.sh builds it in its first step.
      # Its file is named for the compiler the build was configured with.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(_suffisso pch)
      else()
        set(_suffisso gch)
      endif()
      add_custom_target(intestazione_gemelle
        DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/platform_san.dir/cmake_pch.hxx.${_suffisso})
    endif()
  else()
    add_library(${nome}_san INTERFACE)
    target_include_directories(${nome}_san INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${nome}_san INTERFACE ${_dip})
  endif()
endfunction()

# One test executable per subsystem folder: tests/<cartella>/*.cpp, linked with
# the given libraries, the shared test support and GoogleTest.
#   SECONDI s    the executable's whole run, in seconds on an idle machine
#   PARTE s      the longest one of its parts should take, in seconds as
#                its durations file measures them (default
#                MONDARO_SECONDI_PARTE, tests/CMakeLists.txt)
#   PROCESSORI p the cores one of its processes keeps busy, in ctest's count
#                (default 1): test.sh runs three tests per core, since most
#                only wait on the companion or the clock; one that computes
#                for more than half of its time counts 2
#   UNITA        an executable whose cases wait on nothing in real time for
#                long: its tests get ctest's label `unita`, the others
#                `lunghe`; the targets `prove_unita` and `prove_lunghe` build
#                the executables of each; test.sh runs the `lunghe` while
#                the rest still builds
#   SANITIZZATA  (with UNITA) with MONDARO_UNITA_SANITIZZATE (test.sh) the
#                folder's tests run once, in its twin against the sanitized
#                libraries, test_<folder>_san (label `sanitizzatori`, target
#                `prove_sanitizzatori`); the plain executable is then built
#                only when asked for by name
# Its cases run shuffled in one process, so that state a case leaves behind
# (a widget, a flag, a generation) reaches the next one; a run that would take
# over a minute is split into GoogleTest shards, test_<cartella>.Intero.<i>/<n>,
# each shuffled in a process of its own, run side by side. With
# MONDARO_CASI_SINGOLI each case also runs in a process of its own (ctest -R
# <suite>.<case>), where a case that passes only after another one fails.
function(mondaro_test cartella)
  cmake_parse_arguments(PARSE_ARGV 1 _mt "UNITA;SANITIZZATA" "SECONDI;PROCESSORI;PARTE" "")
  if(_mt_SANITIZZATA AND NOT _mt_UNITA)
    message(FATAL_ERROR "mondaro_test(${cartella}): SANITIZZATA is for unit folders (UNITA) only")
  endif()
  set(_gemello OFF)
  if(_mt_SANITIZZATA AND MONDARO_UNITA_SANITIZZATE)
    set(_gemello ON)
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${cartella}/*.cpp)
  if(NOT _src)
    return()
  endif()
  set(_exe test_${cartella})
  # The test sources compile as objects of their own, which the executable
  # links: what the executable waits for before it runs (the program, the
  # companion, the run-time tree: add_dependencies on it) then holds back
  # its link only, not the compile, which starts as soon as the test
  # support's precompiled header is built.
  add_library(${_exe}_oggetti OBJECT ${_src})
  target_link_libraries(${_exe}_oggetti PRIVATE intestazioni_test)
  mondaro_moc(_moc ${_exe}_oggetti ${PROJECT_SOURCE_DIR}/tests/${cartella})
  target_precompile_headers(${_exe}_oggetti REUSE_FROM supporto_test)
  # The headers of what the executable links besides our libraries (the
  # companion's own), read when the folder's CMakeLists.txt has linked them.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL mondaro_intestazioni_oggetti [[${_exe}]])")
  if(_gemello)
    # The objects are linked into the twin against the sanitized libraries;
    # the plain executable from the same objects is kept out of `all` and
    # out of ctest: the same cases against the plain libraries would cost a
    # link and a run and find nothing the twin does not.
    add_executable(${_exe} EXCLUDE_FROM_ALL)
  else()
    add_executable(${_exe})
  endif()
  target_link_libraries(${_exe} PRIVATE ${_exe}_oggetti)
  target_link_libraries(${_exe} PRIVATE ${_mt_UNPARSED_ARGUMENTS} supporto_test GTest::gtest GTest::gmock)
  set_target_properties(${_exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${_exe} dist)
  if(_gemello)
    mondaro_test_sanitizzato(${_exe} "${_mt_SECONDI}" "${_mt_PROCESSORI}" "${_mt_PARTE}")
  else()
    mondaro_test_intero(${_exe} "${_mt_SECONDI}" "${_mt_PROCESSORI}" ${_mt_UNITA} PARTE "${_mt_PARTE}")
  endif()
endfunction()

# The twin test_<folder>_san of a unit executable: its objects linked against
# the sanitized libraries, run as ctest's test_<folder>_san.Intero (label
# `sanitizzatori`). What the folder's executable links and waits for is read
# at the end of the folder's CMakeLists.txt, so that a library or a program
# added to it afterwards (target_link_libraries, add_dependencies) reaches
# the twin too: each library that has a sanitized twin is taken as that twin.
function(mondaro_test_sanitizzato _exe secondi processori parte)
  add_executable(${_exe}_san EXCLUDE_FROM_ALL)
  # Linked by the twins' compiler: its sanitizers' runtime. The gold linker
  # warns of every one of clang's address checks (local symbols it cannot
  # export): those link with the default one.
  set_target_properties(${_exe}_san PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    CXX_LINKER_LAUNCHER "${MONDARO_LANCIATORE_GEMELLE}")
  if(MONDARO_GEMELLE_CLANG)
    target_link_options(${_exe}_san PRIVATE -fuse-ld=bfd)
  endif()
  # The name is written into the deferred call now (its arguments would be
  # read only when it runs).
  cmake_language(EVAL CODE "cmake_language(DEFER CALL mondaro_collega_gemello [[${_exe}]])")
  mondaro_test_intero(${_exe}_san "${secondi}" "${processori}" sanitizzatori PARTE "${parte}")
endfunction()

function(mondaro_collega_gemello _exe)
  # What the executable waits for (the run-time tree; the companion and the
  # simulated ECU, which are the normal build's, in dist/bin).
  get_target_property(_attese ${_exe} MANUALLY_ADDED_DEPENDENCIES)
  if(_attese)
    add_dependencies(${_exe}_san ${_attese})
  endif()
  get_target_property(_librerie ${_exe} LINK_LIBRARIES)
  mondaro_gemelli_sanitizzati(_gemelle ${_librerie})
  target_link_libraries(${_exe}_san PRIVATE ${_gemelle})
endfunction()

# The test objects of `_exe` see the headers of what the executable links
# besides our libraries (the companion's own), whose include folders they
# need; our libraries' folder and the toolkit come with intestazioni_test.
# A library with a sanitized twin is left out: the twin executable links the
# same objects, and would get the plain library with them.
function(mondaro_intestazioni_oggetti _exe)
  get_target_property(_librerie ${_exe} LINK_LIBRARIES)
  foreach(_l IN LISTS _librerie)
    if(TARGET ${_l} AND NOT TARGET ${_l}_san AND NOT _l STREQUAL "${_exe}_oggetti")
      get_target_property(_tipo ${_l} TYPE)
      if(NOT _tipo STREQUAL "EXECUTABLE")
        target_link_libraries(${_exe}_oggetti PRIVATE ${_l})
      endif()
    endif()
  endforeach()
endfunction()

# The ctest tests of one test executable (see mondaro_test); a fourth
# argument TRUE marks it `unita`, `sanitizzatori` a sanitized twin; PARTE s
# the longest one of its parts should take (as mondaro_test's).
function(mondaro_test_intero _exe secondi processori)
  cmake_parse_arguments(PARSE_ARGV 3 _mi "" "PARTE" "")
  set(_tipo "${_mi_UNPARSED_ARGUMENTS}")
  if(_tipo STREQUAL "sanitizzatori")
    set(_etichetta sanitizzatori)
  elseif(_tipo)
    set(_etichetta unita)
  else()
    set(_etichetta lunghe)
  endif()
  if(NOT TARGET prove_${_etichetta})
    add_custom_target(prove_${_etichetta})
  endif()
  add_dependencies(prove_${_etichetta} ${_exe})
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
  # Parts of at most MONDARO_SECONDI_PARTE each, or the folder's PARTE (of
  # this build's time: `secondi` are the plain build's, x MONDARO_LENTEZZA).
  # The cases are dealt out by the times an earlier run measured
  # (tests/<folder>/durate.tsv, see tests/support/PartiDelRun.h), so each
  # part takes about its share.
  # The unit executables' parts are shorter (MONDARO_SECONDI_PARTE_UNITA):
  # they run last, where the longest holds the run's end alone.
  set(_parte ${MONDARO_SECONDI_PARTE})
  if(NOT _etichetta STREQUAL "lunghe")
    set(_parte ${MONDARO_SECONDI_PARTE_UNITA})
  endif()
  if(_mi_PARTE)
    set(_parte ${_mi_PARTE})
  endif()
  # The folder's durations file, where it has one, tells its whole time as
  # measured: the parts follow it when it has grown past `secondi` (cases
  # added by others with their times), with no SECONDI to remember; a
  # changed file configures again.
  string(REGEX REPLACE "^test_(.*)$" "\\1" _cartella ${_exe})
  string(REGEX REPLACE "_san$" "" _cartella ${_cartella})
  set(_durate ${PROJECT_SOURCE_DIR}/tests/${_cartella}/durate.tsv)
  if(EXISTS ${_durate})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_durate})
    file(STRINGS ${_durate} _righe REGEX "\t[0-9]+$")
    set(_ms 0)
    foreach(_riga IN LISTS _righe)
      string(REGEX MATCH "[0-9]+$" _t "${_riga}")
      math(EXPR _ms "${_ms} + ${_t}")
    endforeach()
    math(EXPR _misurati "(${_ms} + 999) / 1000")
    if(_misurati GREATER secondi)
      set(secondi ${_misurati})
    endif()
  endif()
  math(EXPR _parti "(${secondi} * ${MONDARO_LENTEZZA} + ${_parte} - 1) / ${_parte}")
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
  # A hang is a lack of progress, and the test process itself ends one (no
  # case started or ended for 300 s, tests/support/main.cpp): a shard however
  # slow that keeps going is never ended by a bound on its whole time. ctest's
  # bound is only a last guard, far above any shard on any machine.
  set(_limite 10800)
  # A part's process records its cases' times (build/durate/), which
  # scripts/durate.sh gathers into the folder's durations file.
  set(_i 1)
  foreach(_nome IN LISTS _nomi)
    add_test(NAME ${_nome}
      COMMAND ${_exe} --gtest_shuffle --gtest_random_seed=${MONDARO_SEME_MESCOLA})
    set(_ambiente "QT_QPA_PLATFORM=offscreen")
    if(_parti GREATER 1)
      list(APPEND _ambiente "MONDARO_PARTE=${_i}/${_parti}"
        "MONDARO_DURATE=${PROJECT_SOURCE_DIR}/tests/${_cartella}/durate.tsv"
        "MONDARO_REGISTRA_DURATE=${CMAKE_BINARY_DIR}/durate/${_exe}.${_i}-${_parti}.tsv")
    endif()
    set_tests_properties(${_nome} PROPERTIES ENVIRONMENT "${_ambiente}"
      TIMEOUT ${_limite} COST ${_costo} PROCESSORS ${processori} LABELS ${_etichetta})
    # At its bound a part is ended by a signal it can take, so that it ends
    # what it started and removes its folders; a ctest older than 3.27 can
    # only kill it, and the next run removes them.
    if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.27)
      set_tests_properties(${_nome} PROPERTIES TIMEOUT_SIGNAL_NAME SIGTERM TIMEOUT_SIGNAL_GRACE_PERIOD 30)
    endif()
    math(EXPR _i "${_i} + 1")
  endforeach()
endfunction()
