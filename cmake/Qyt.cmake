# Build-time generation with qyt. Set QYT_DIR before including this file to
# use a qyt other than the one of this source tree. Each directory that uses
# the functions includes this file: the variables below are directory-scoped.
include_guard(DIRECTORY)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

if(NOT QYT_DIR)
  set(QYT_DIR ${CMAKE_CURRENT_LIST_DIR}/../qyt)
endif()
get_filename_component(QYT_DIR ${QYT_DIR} ABSOLUTE)
# The `#line` directives of generated operation code name the definition
# files, and the generated file itself, relative to this folder: the top
# build folder, where the compiler runs, so that its messages, a debugger and
# an editor reading the build's output all find the files from there. The
# generated text is then the same in every checkout.
if(NOT QYT_LINE_ROOT)
  set(QYT_LINE_ROOT ${CMAKE_BINARY_DIR})
endif()
# Every generated file depends on all of qyt, so a change to the generator
# regenerates everything it made.
file(GLOB_RECURSE QYT_SOURCES CONFIGURE_DEPENDS ${QYT_DIR}/*.py ${QYT_DIR}/qyt/cpp/*)

# qyt_generate(<kind> <defs> HEADER <file> SOURCE <file> HEADER_INCLUDE <path>
#              [INCLUDE_DIRS <dir>...] [DEPENDS <file>...])
# runs the qyt command <kind> on the definition file <defs>: `enums` (the
# enumeration declarations and their tables), `enum-attrs` (the enum
# attribute classes of a table), `param-attrs` (the parameter-struct
# attribute classes of a table) or `ops` (the operation classes of one
# subsystem). The declarations go to HEADER and the members to SOURCE,
# which includes HEADER_INCLUDE (the generated header, or the public header
# that includes it). Definition files import modules from their own folder
# and from INCLUDE_DIRS; DEPENDS names the definition files they import.
function(qyt_generate kind defs)
  cmake_parse_arguments(ARG "" "HEADER;SOURCE;HEADER_INCLUDE" "INCLUDE_DIRS;DEPENDS" ${ARGN})
  if(kind STREQUAL "enums")
    set(description "enumerations")
  elseif(kind STREQUAL "enum-attrs")
    set(description "enum attributes")
  elseif(kind STREQUAL "param-attrs")
    set(description "parameter-struct attributes")
  elseif(kind STREQUAL "ops")
    set(description "operation classes")
  else()
    message(FATAL_ERROR "qyt_generate: unknown kind '${kind}' (enums, enum-attrs, param-attrs or ops)")
  endif()
  get_filename_component(defs ${defs} ABSOLUTE)
  set(options)
  foreach(dir ${ARG_INCLUDE_DIRS})
    list(APPEND options -I ${dir})
  endforeach()
  if(kind STREQUAL "ops")
    list(APPEND options --line-root ${QYT_LINE_ROOT})
  endif()
  add_custom_command(
    OUTPUT ${ARG_HEADER} ${ARG_SOURCE}
    COMMAND ${Python3_EXECUTABLE} -B ${QYT_DIR}/qyt.py ${kind} --defs ${defs} ${options}
            --out-header ${ARG_HEADER} --out-source ${ARG_SOURCE} --header-include ${ARG_HEADER_INCLUDE}
    DEPENDS ${defs} ${ARG_DEPENDS} ${QYT_SOURCES}
    COMMENT "Generating ${description} from ${defs}"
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
