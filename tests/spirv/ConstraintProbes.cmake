# The constraint checkers are local to the generated source that uses them.
# To call the shared ones by name, qyt writes them (through the probe
# operations of defs/ConstraintProbes.py) into a source that the constraint
# tests include instead of compiling it on its own.
include(${PROJECT_SOURCE_DIR}/cmake/Qyt.cmake)

set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/spirv-probes)
file(GLOB spirv_defs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/spirv/defs/*.py)
qyt_generate(ops ${CMAKE_CURRENT_LIST_DIR}/defs/ConstraintProbes.py
  HEADER ${probe_dir}/ConstraintProbes.h SOURCE ${probe_dir}/ConstraintProbes.cpp
  HEADER_INCLUDE ConstraintProbes.h
  INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/spirv/defs DEPENDS ${spirv_defs})
set_source_files_properties(${probe_dir}/ConstraintProbes.cpp PROPERTIES HEADER_FILE_ONLY ON)
target_sources(spirv-tests PRIVATE ${probe_dir}/ConstraintProbes.h ${probe_dir}/ConstraintProbes.cpp)
target_include_directories(spirv-tests PRIVATE ${probe_dir})

# The description reader of the constraint vocabulary.
add_test(NAME spirv-vocabulary-tests
  COMMAND ${Python3_EXECUTABLE} -B -m unittest discover -s ${CMAKE_CURRENT_LIST_DIR}/defs -p "test_*.py"
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/defs)
