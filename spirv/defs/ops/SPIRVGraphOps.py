# The operations of the ARM graph extension: a named graph over tensors, the
# terminator that hands back its results, its constants and its entry point.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker, type_checker

subsystem = Subsystem("SPIRVGraphOps", C.dialect, hand_source="ops/ArmGraphOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add


# --- constraints of these operations -------------------------------------------

GraphTypeAttr = attr_checker(19, "type attribute of graph type")
EntryPointFlag = C.with_bool_value(attr_checker(20, "bool attribute"))
GraphConstantId = C.UnsignedI32Attr
# Numbers that no other checker of the dialect has.
TensorArm = type_checker(30, "any SPIR-V tensorArm type")
VariadicTensorArm = type_checker(29, "variadic of any SPIR-V tensorArm type")

# Every graph operation needs the graph capability and one of the two
# extensions that carry it.
GRAPH = Availability(capabilities=[["GraphARM"]], extensions=[["SPV_ARM_graph", "SPV_ARM_tensors"]])

# --- the graph ----------------------------------------------------------------

define(Op("GraphARMOp", "spirv.ARM.Graph",
          args=[attr("function_type", GraphTypeAttr), optional_attr("arg_attrs", C.DictionaryArray),
                optional_attr("res_attrs", C.DictionaryArray), optional_attr("entry_point", EntryPointFlag),
                attr("sym_name", C.String)],
          regions=[region("body")],
          traits=["OpInvariants", "BytecodeOpInterface", "AutomaticAllocationScope", "ArgAndResultAttrsOpInterface",
                  "CallableOpInterface", "SymbolOpInterface", "FunctionOpInterface", "IsIsolatedFromAbove",
                  AVAILABILITY],
          predicates=[C.InModuleLikeBlock],
          availability=GRAPH,
          hand=["parse"],
          builders=[Builder(("StringRef", "name"), ("GraphType", "type"),
                            ("ArrayRef<NamedAttribute>", "attrs", "{}"),
                            ("bool", "entryPoint", "false"))],
          extra_decls="""\
// Signature and body checks, run by the function-op verification.
::tarn::LogicalResult verifyType();
::tarn::LogicalResult verifyBody();
// The body, or null for a graph without a body (a declaration).
::vexo::Region *getCallableRegion();
// The input and result types of the signature; none while `function_type`
// holds no graph type (before verification).
::tarn::ArrayRef<::vexo::Type> getArgumentTypes();
::tarn::ArrayRef<::vexo::Type> getResultTypes();"""))

define(Op("GraphOutputsARMOp", "spirv.ARM.GraphOutputs",
          args=[variadic_operand("value", VariadicTensorArm)],
          traits=["OpInvariants"] + C.PURE + ["IsTerminator", AVAILABILITY],
          predicates=[C.InGraphBlock],
          availability=GRAPH,
          format="$value attr-dict `:` type($value)",
          hand=["verify"]))

# --- graph constants and entry points -------------------------------------------

define(Op("GraphConstantARMOp", "spirv.ARM.GraphConstant",
          args=[attr("graph_constant_id", GraphConstantId)],
          results=[result("output", TensorArm)],
          traits=["OpInvariants", "BytecodeOpInterface"] + C.PURE + [AVAILABILITY],
          predicates=[C.InGraphBlock],
          availability=GRAPH,
          format="attr-dict `:` type($output)"))

define(Op("GraphEntryPointARMOp", "spirv.ARM.GraphEntryPoint",
          args=[attr("fn", C.FlatSymbolRef), attr("interface", C.SymbolRefArray)],
          traits=["OpInvariants", "BytecodeOpInterface", AVAILABILITY],
          predicates=[C.InModuleLikeBlock],
          availability=GRAPH,
          hand=["parse"],
          builders=[Builder(("::vexo::spirv::GraphARMOp", "graph"),
                            ("ArrayRef<Attribute>", "interfaceVars"))]))

# --- the experimental machine-learning call ------------------------------------

# An opaque instruction chosen by its opcode; it needs no graph around it
# and no capability or extension.
define(Op("ExperimentalMLCallOp", "spirv.ExperimentalML.Call",
          args=[attr("opcode", C.UnsignedI32Attr),
                variadic_operand("parameters", C.VariadicAnyNonToken)],
          results=[result("result", C.AnyNonToken)],
          traits=["OpInvariants", "BytecodeOpInterface", AVAILABILITY],
          format="`opcode` `=` $opcode `,` $parameters attr-dict `:` functional-type(operands, results)"))
