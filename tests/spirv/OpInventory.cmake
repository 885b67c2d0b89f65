# Checks over the generated operation classes as a whole.
#
# The inventory: one line per operation (see qyt/qyt/ops/inventory.py),
# written by the build and compared with the reviewed golden ops.inventory.
add_test(NAME spirv-op-inventory
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/check-inventory.py
          ${SPIRV_OP_INVENTORY} ${CMAKE_CURRENT_LIST_DIR}/ops.inventory)

# Each file that the inventory's hand column names defines the members it
# lists there, so that the column can be followed from an operation to its code.
add_test(NAME spirv-hand-sources
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/check-hand-sources.py
          ${CMAKE_CURRENT_LIST_DIR}/ops.inventory ${PROJECT_SOURCE_DIR}/spirv)

# The tables from each definition module to its hand-written sources, its
# fixture folders and its unit tests list every module and every folder.
add_test(NAME spirv-source-map
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/check-source-map.py ${PROJECT_SOURCE_DIR})

# The operations' own availability against the SPIR-V grammar of the
# spirv-headers package (reference data for this test only); the accepted
# differences are listed in grammar-differences.txt.
find_path(SPIRV_GRAMMAR_DIR spirv.core.grammar.json
  PATHS /usr/include/spirv/unified1 /usr/share/spirv-headers/include/spirv/unified1
  DOC "the folder of the SPIR-V grammar JSON (Debian package spirv-headers)")
if(NOT SPIRV_GRAMMAR_DIR)
  set(SPIRV_GRAMMAR_DIR /usr/include/spirv/unified1)
endif()
add_test(NAME spirv-grammar-availability
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/check-grammar-availability.py
          --grammar-dir ${SPIRV_GRAMMAR_DIR} --differences ${CMAKE_CURRENT_LIST_DIR}/grammar-differences.txt
          -I ${PROJECT_SOURCE_DIR}/spirv/defs ${SPIRV_OP_DEFS})

# Every generated operation header compiles when included first: one source
# per header, each including only that header, built with the tests.
set(op_header_check_sources)
foreach(defs ${SPIRV_OP_DEFS})
  get_filename_component(subsystem ${defs} NAME_WE)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/op-header-check/${subsystem}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"spirv/${subsystem}.h.inc\"\n")
  list(APPEND op_header_check_sources ${source})
endforeach()
add_library(spirv-op-header-check OBJECT ${op_header_check_sources})
target_link_libraries(spirv-op-header-check PRIVATE spirv)

# The unit test that ties the inventory to the registered classes reads it.
target_compile_definitions(spirv-tests PRIVATE SPIRV_OPS_INVENTORY="${CMAKE_CURRENT_LIST_DIR}/ops.inventory")

# The class of every operation of the inventory the build wrote, as an
# X-macro list for the tests that run one check over every class.
set(op_class_list ${CMAKE_CURRENT_BINARY_DIR}/op-classes/SPIRVOpClasses.h.inc)
add_custom_command(OUTPUT ${op_class_list}
  COMMAND ${CMAKE_COMMAND} -DINVENTORY=${SPIRV_OP_INVENTORY} -DOUTPUT=${op_class_list}
          -P ${CMAKE_CURRENT_LIST_DIR}/OpClassList.cmake
  DEPENDS ${SPIRV_OP_INVENTORY} ${CMAKE_CURRENT_LIST_DIR}/OpClassList.cmake
  COMMENT "Listing the operation classes of the inventory")
target_sources(spirv-tests PRIVATE ${op_class_list})
target_include_directories(spirv-tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/op-classes)
