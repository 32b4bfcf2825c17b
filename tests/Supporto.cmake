# The test support (tests/support/) and what a test source needs to compile,
# included by the top-level CMakeLists.txt right after the platform library:
# ninja starts what is ready in the order of its file, so the test support's
# precompiled header, which every test source reads and which needs nothing
# but platform's headers, starts with the libraries rather than after them,
# and the long tests' sources compile beside the libraries instead of after.
find_package(GTest REQUIRED)
# Keys delivered as the window system delivers them, to a window.
find_package(Qt6 REQUIRED COMPONENTS Test)

# What a test source needs to compile: the folders it includes from, the
# build's paths, the toolkit and GoogleTest (the libraries it is linked with
# add nothing to that).
add_library(intestazioni_test INTERFACE)
target_include_directories(intestazioni_test INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(intestazioni_test INTERFACE GTest::gtest GTest::gmock Qt6::Widgets)
# The test toolkit's headers and library without its definitions: those name
# the folder of the target compiled (QT_TESTCASE_BUILDDIR), which differs
# between the test support, defined here, and the test sources (tests/), and
# a precompiled header made with one value is refused with another.
target_include_directories(intestazioni_test INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(intestazioni_test INTERFACE $<LINK_ONLY:Qt6::Test>)
target_compile_definitions(intestazioni_test INTERFACE
  MONDARO_DIST="${MONDARO_DIST}"
  MONDARO_SORGENTI="${PROJECT_SOURCE_DIR}"
  MONDARO_BUILD="${CMAKE_BINARY_DIR}"
  MONDARO_LENTEZZA=${MONDARO_LENTEZZA})

# How every test source compiles (tests/CMakeLists.txt sets the same for its
# folder): lightly, and with clang where MONDARO_LANCIATORE_CLANG says so.
set(MONDARO_OPZIONI_PROVE -O0 -g0)
# A fixture in a file's anonymous namespace is, inside the unity source, a
# base declared in an included file: GCC warns about that, needlessly here.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND MONDARO_OPZIONI_PROVE -Wno-subobject-linkage)
endif()

set(_supporto SupportoTest.cpp SondaSanitizzatori.cpp PartiDelRun.cpp main.cpp)
list(TRANSFORM _supporto PREPEND ${PROJECT_SOURCE_DIR}/tests/support/)
add_library(supporto_test STATIC ${_supporto})
target_compile_options(supporto_test PRIVATE ${MONDARO_OPZIONI_PROVE})
if(MONDARO_LANCIATORE_CLANG)
  set_target_properties(supporto_test PROPERTIES CXX_COMPILER_LAUNCHER "${MONDARO_LANCIATORE_CLANG}")
endif()
# An object of its own, taken only by a test executable without a main of its
# own (the fuzz seeds' has one: no application object there).
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/main.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_link_libraries(supporto_test PUBLIC platform intestazioni_test)
target_precompile_headers(supporto_test PUBLIC ${PROJECT_SOURCE_DIR}/tests/support/pch.h)
if(MONDARO_UNITA_SANITIZZATE)
  # The test support of the sanitized twins, built with the sanitizers too:
  # its probe (SondaSanitizzatori) shows that they catch what they should.
  add_library(supporto_test_san STATIC EXCLUDE_FROM_ALL ${_supporto})
  target_link_libraries(supporto_test_san PUBLIC platform_san intestazioni_test)
  target_compile_options(supporto_test_san PRIVATE ${MONDARO_OPZIONI_PROVE} ${MONDARO_OPZIONI_SANITIZZATORI})
  target_compile_definitions(supporto_test_san PRIVATE MONDARO_SANITIZZATORI=1)
  # Compiled by the compiler of the libraries it links, with its sanitizers.
  set_target_properties(supporto_test_san PROPERTIES CXX_COMPILER_LAUNCHER "${MONDARO_LANCIATORE_GEMELLE}")
endif()
