# Writes the X-macro list of the operation classes named in an inventory:
#   cmake -DINVENTORY=ops.inventory -DOUTPUT=SPIRVOpClasses.h.inc -P OpClassList.cmake
# One `SPIRV_OP_CLASS(<class>)` line per operation, in the inventory's order,
# for the tests that run the same checks over every generated class.
file(STRINGS ${INVENTORY} lines REGEX "^spirv\\.")
set(text "// The operation classes of ${INVENTORY}, one a line. Generated: do not edit.\n")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[^|]*\\| ([A-Za-z0-9_]+) \\|.*$" "\\1" class "${line}")
  string(APPEND text "SPIRV_OP_CLASS(${class})\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
