# Build-time generation with qyt. Set QYT_DIR before including this file to
# use a qyt other than the one of this source tree. Each directory that uses
# the functions includes this file: the variables below are directory-scoped.
include_guard(DIRECTORY)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

if(NOT QYT_DIR)
  set(QYT_DIR ${CMAKE_CURRENT_LIST_DIR}/../qyt)
endif()
get_filename_component(QYT_DIR ${QYT_DIR} ABSOLUTE)
# Every generated file depends on all of qyt, so a change to the generator
# regenerates everything it made.
file(GLOB_RECURSE QYT_SOURCES CONFIGURE_DEPENDS ${QYT_DIR}/*.py ${QYT_DIR}/qyt/cpp/*)

# qyt_generate_enums(<defs> HEADER <file> SOURCE <file> HEADER_INCLUDE <path>)
# writes the enumeration declarations to HEADER and their tables to SOURCE;
# SOURCE includes the header as HEADER_INCLUDE.
function(qyt_generate_enums defs)
  cmake_parse_arguments(ARG "" "HEADER;SOURCE;HEADER_INCLUDE" "" ${ARGN})
  get_filename_component(defs ${defs} ABSOLUTE)
  add_custom_command(
    OUTPUT ${ARG_HEADER} ${ARG_SOURCE}
    COMMAND ${Python3_EXECUTABLE} -B ${QYT_DIR}/qyt.py enums --defs ${defs}
            --out-header ${ARG_HEADER} --out-source ${ARG_SOURCE} --header-include ${ARG_HEADER_INCLUDE}
    DEPENDS ${defs} ${QYT_SOURCES}
    COMMENT "Generating enumerations from ${defs}"
    VERBATIM)
endfunction()

# qyt_generate_enum_attrs(<table> HEADER <file> SOURCE <file> HEADER_INCLUDE <path>
#                         [DEPENDS <file>...])
# writes the enum attribute classes of the table: their declarations to
# HEADER and their members to SOURCE, which includes HEADER_INCLUDE (the
# header that includes HEADER). DEPENDS names the enum definitions that the
# table imports.
function(qyt_generate_enum_attrs defs)
  cmake_parse_arguments(ARG "" "HEADER;SOURCE;HEADER_INCLUDE" "DEPENDS" ${ARGN})
  get_filename_component(defs ${defs} ABSOLUTE)
  add_custom_command(
    OUTPUT ${ARG_HEADER} ${ARG_SOURCE}
    COMMAND ${Python3_EXECUTABLE} -B ${QYT_DIR}/qyt.py enum-attrs --defs ${defs}
            --out-header ${ARG_HEADER} --out-source ${ARG_SOURCE} --header-include ${ARG_HEADER_INCLUDE}
    DEPENDS ${defs} ${ARG_DEPENDS} ${QYT_SOURCES}
    COMMENT "Generating enum attributes from ${defs}"
    VERBATIM)
endfunction()

# qyt_generate_param_attrs(<table> HEADER <file> SOURCE <file> HEADER_INCLUDE <path>)
# writes the parameter-struct attribute classes of the table: their
# declarations to HEADER and their storages and members to SOURCE, which
# includes HEADER_INCLUDE (the header that includes HEADER).
function(qyt_generate_param_attrs defs)
  cmake_parse_arguments(ARG "" "HEADER;SOURCE;HEADER_INCLUDE" "" ${ARGN})
  get_filename_component(defs ${defs} ABSOLUTE)
  add_custom_command(
    OUTPUT ${ARG_HEADER} ${ARG_SOURCE}
    COMMAND ${Python3_EXECUTABLE} -B ${QYT_DIR}/qyt.py param-attrs --defs ${defs}
            --out-header ${ARG_HEADER} --out-source ${ARG_SOURCE} --header-include ${ARG_HEADER_INCLUDE}
    DEPENDS ${defs} ${QYT_SOURCES}
    COMMENT "Generating parameter-struct attributes from ${defs}"
    VERBATIM)
endfunction()

# qyt_generate_ops(<defs> HEADER <file> SOURCE <file> HEADER_INCLUDE <path>
#                  [INCLUDE_DIRS <dir>...] [DEPENDS <file>...])
# writes the operation classes of the subsystem that <defs> defines: their
# declarations to HEADER and their members to SOURCE, which includes the
# header as HEADER_INCLUDE. Definition files import modules from their own
# folder and from INCLUDE_DIRS; DEPENDS names those modules.
function(qyt_generate_ops defs)
  cmake_parse_arguments(ARG "" "HEADER;SOURCE;HEADER_INCLUDE" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  get_filename_component(defs ${defs} ABSOLUTE)
  set(include_args)
  foreach(dir ${ARG_INCLUDE_DIRS})
    list(APPEND include_args -I ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${ARG_HEADER} ${ARG_SOURCE}
    COMMAND ${Python3_EXECUTABLE} -B ${QYT_DIR}/qyt.py ops --defs ${defs} ${include_args}
            --out-header ${ARG_HEADER} --out-source ${ARG_SOURCE} --header-include ${ARG_HEADER_INCLUDE}
    DEPENDS ${defs} ${ARG_DEPENDS} ${QYT_SOURCES}
    COMMENT "Generating operation classes from ${defs}"
    VERBATIM)
endfunction()

# qyt_generate_op_registration(OUTPUT <file> FUNCTION <name> DEFS <defs>...
#                              [INCLUDES <header>...] [INCLUDE_DIRS <dir>...] [DEPENDS <file>...]
#                              [HEADER_LIST <file> HEADER_PATH <pattern>] [INVENTORY <file>])
# writes `void <name>(::vexo::Dialect &)`, which registers the operation
# classes of every given subsystem in ascending byte-wise order of class name;
# the source declares the per-class functions itself and includes only
# INCLUDES. HEADER_LIST is the header that includes every subsystem's
# generated header (HEADER_PATH with "{subsystem}" for the subsystem's name);
# INVENTORY is the operation inventory. All are written at build time, and
# rewritten only when their text changes.
function(qyt_generate_op_registration)
  cmake_parse_arguments(ARG "" "OUTPUT;FUNCTION;HEADER_LIST;HEADER_PATH;INVENTORY"
    "DEFS;INCLUDES;INCLUDE_DIRS;DEPENDS" ${ARGN})
  set(args)
  set(defs_files)
  set(outputs ${ARG_OUTPUT})
  foreach(defs ${ARG_DEFS})
    get_filename_component(defs ${defs} ABSOLUTE)
    list(APPEND args --defs ${defs})
    list(APPEND defs_files ${defs})
  endforeach()
  foreach(include ${ARG_INCLUDES})
    list(APPEND args --include ${include})
  endforeach()
  foreach(dir ${ARG_INCLUDE_DIRS})
    list(APPEND args -I ${dir})
  endforeach()
  if(ARG_HEADER_LIST)
    list(APPEND args --out-header-list ${ARG_HEADER_LIST} --header-path ${ARG_HEADER_PATH})
    list(APPEND outputs ${ARG_HEADER_LIST})
  endif()
  if(ARG_INVENTORY)
    list(APPEND args --out-inventory ${ARG_INVENTORY})
    list(APPEND outputs ${ARG_INVENTORY})
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} -B ${QYT_DIR}/qyt.py op-registration ${args}
            --out ${ARG_OUTPUT} --function ${ARG_FUNCTION}
    DEPENDS ${defs_files} ${ARG_DEPENDS} ${QYT_SOURCES}
    COMMENT "Generating the registration of operation classes"
    VERBATIM)
endfunction()
