# The operations that give a SPIR-V module its structure: the module,
# functions, global variables, the symbol address operations, entry points
# and execution modes.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker

subsystem = Subsystem("SPIRVStructureOps", C.dialect, hand_source="ops/StructureOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'])
define = subsystem.add


# --- constraints of these operations -------------------------------------------

ExecutionModelAttr = attr_checker(11, "valid SPIR-V ExecutionModel")
ExecutionModeAttr = attr_checker(13, "valid SPIR-V ExecutionMode")
FunctionTypeAttr = attr_checker(15, "type attribute of function type")
FunctionControlAttr = attr_checker(17, "valid SPIR-V FunctionControl")
LinkageAttributes = attr_checker(18, "")
AddressingModelAttr = attr_checker(28, "valid SPIR-V AddressingModel")
MemoryModelAttr = attr_checker(29, "valid SPIR-V MemoryModel")
VerCapExtAttr = attr_checker(30, "version-capability-extension attribute")
DecorationNumber = C.UnsignedI32Attr

SHAPE_ONLY = ["OpInvariants", "BytecodeOpInterface"]

# --- module and functions ---------------------------------------------------------

define(Op("ModuleOp", "spirv.module",
          args=[attr("addressing_model", AddressingModelAttr), attr("memory_model", MemoryModelAttr),
                optional_attr("vce_triple", VerCapExtAttr), optional_attr("sym_name", C.String)],
          regions=[region("bodyRegion")],
          traits=["NoRegionArguments", "NoTerminator", "SingleBlock", "OpInvariants", "BytecodeOpInterface",
                  "IsIsolatedFromAbove", "SymbolTable", "SymbolOpInterface", AVAILABILITY],
          hand=["parse", "verifyRegions"],
          builders=[Builder(("::std::optional<StringRef>", "name", "::std::nullopt")),
                    Builder(("::vexo::spirv::AddressingModel", "addressingModel"),
                            ("::vexo::spirv::MemoryModel", "memoryModel"),
                            ("::std::optional<::vexo::spirv::VerCapExtAttr>", "vceTriple", "::std::nullopt"),
                            ("::std::optional<StringRef>", "name", "::std::nullopt"))],
          default_builders=False,
          extra_decls="// A module may go without a name.\n"
                      "bool isOptionalSymbol() { return true; }"))

define(Op("FuncOp", "spirv.func",
          args=[attr("function_type", FunctionTypeAttr), optional_attr("arg_attrs", C.DictionaryArray),
                optional_attr("res_attrs", C.DictionaryArray), attr("sym_name", C.String),
                attr("function_control", FunctionControlAttr),
                optional_attr("linkage_attributes", LinkageAttributes)],
          regions=[region("body")],
          traits=["OpInvariants", "BytecodeOpInterface", "AutomaticAllocationScope", "SymbolOpInterface",
                  "ArgAndResultAttrsOpInterface", "CallableOpInterface", "FunctionOpInterface",
                  "IsIsolatedFromAbove", AVAILABILITY],
          predicates=[C.InModuleLikeBlock],
          hand=["parse"],
          builders=[Builder(("StringRef", "name"), ("FunctionType", "type"),
                            ("::vexo::spirv::FunctionControl", "control"),
                            ("ArrayRef<NamedAttribute>", "attrs", "{}"))],
          extra_decls="// Signature and body checks, run by the function-op verification.\n"
                      "::tarn::LogicalResult verifyType();\n"
                      "::tarn::LogicalResult verifyBody();\n"
                      "// The body, or null for a declaration.\n"
                      "::vexo::Region *getCallableRegion();\n"
                      "// Adds the entry block to the empty body: one argument per input of the\n"
                      "// function type, located at the function.\n"
                      "::vexo::Block *addEntryBlock();\n"
                      "::tarn::ArrayRef<::vexo::Type> getArgumentTypes() { return getFunctionType().getInputs(); }\n"
                      "::tarn::ArrayRef<::vexo::Type> getResultTypes() { return getFunctionType().getResults(); }"))

# --- global variables and their addresses ----------------------------------------

define(Op("GlobalVariableOp", "spirv.GlobalVariable",
          args=[attr("type", C.AnyTypeAttr), attr("sym_name", C.String), optional_attr("initializer", C.FlatSymbolRef),
                optional_attr("location", DecorationNumber), optional_attr("binding", DecorationNumber),
                optional_attr("descriptor_set", DecorationNumber), optional_attr("built_in", C.String),
                optional_attr("linkage_attributes", LinkageAttributes)],
          traits=SHAPE_ONLY + ["SymbolOpInterface", AVAILABILITY],
          predicates=[C.InModuleLikeBlock],
          hand=["parse", "verify"],
          builders=[Builder("TypeAttr type", "StringAttr name", "FlatSymbolRefAttr initializer"),
                    Builder("TypeAttr type", "ArrayRef<NamedAttribute> namedAttrs"),
                    Builder("Type type", "StringRef name", "FlatSymbolRefAttr initializer"),
                    Builder("Type type", "StringRef name", "unsigned descriptorSet",
                            "unsigned binding"),
                    Builder("Type type", "StringRef name", "::vexo::spirv::BuiltIn builtIn")]))

define(Op("AddressOfOp", "spirv.vexo.addressof",
          args=[attr("variable", C.FlatSymbolRef)],
          results=[result("pointer", C.AnyPointer)],
          traits=SHAPE_ONLY + ["OpAsmOpInterface"] + C.PURE + [AVAILABILITY],
          predicates=[C.InFunctionLikeBlock],
          format="$variable attr-dict `:` type($pointer)",
          hand=["verify", "result_names"],
          builders=[Builder("::vexo::spirv::GlobalVariableOp variable")]))

define(Op("ReferenceOfOp", "spirv.vexo.referenceof",
          args=[attr("spec_const", C.FlatSymbolRef)],
          results=[result("reference", C.AnyValue)],
          traits=SHAPE_ONLY + C.PURE + [AVAILABILITY],
          format="$spec_const attr-dict `:` type($reference)",
          hand=["verify"]))

# --- entry points and execution modes ----------------------------------------------

define(Op("EntryPointOp", "spirv.EntryPoint",
          args=[attr("execution_model", ExecutionModelAttr), attr("fn", C.FlatSymbolRef),
                attr("interface", C.SymbolRefArray)],
          traits=SHAPE_ONLY + [AVAILABILITY],
          predicates=[C.InModuleLikeBlock],
          hand=["parse", "verify"],
          builders=[Builder("::vexo::spirv::ExecutionModel executionModel", "::vexo::spirv::FuncOp function",
                            "ArrayRef<Attribute> interfaceVars")]))


def execution_mode(cls, name, values, placement, availability, hand):
    """The two execution-mode declarations: a function, a mode and its
    operands (literal integers or symbol references)."""
    value_parameter = {C.I32Array: "::tarn::ArrayRef<int> values",
                       C.SymbolRefArray: "::tarn::ArrayRef<::vexo::Attribute> values"}[values]
    return Op(cls, name,
              args=[attr("fn", C.FlatSymbolRef), attr("execution_mode", ExecutionModeAttr), attr("values", values)],
              traits=SHAPE_ONLY + [AVAILABILITY],
              predicates=placement,
              availability=availability,
              hand=hand,
              builders=[Builder("::vexo::spirv::FuncOp function", "::vexo::spirv::ExecutionMode executionMode",
                                value_parameter)])


for op in rows(execution_mode, ("cls", "name", "values", "placement", "availability", "hand"), [
        ("ExecutionModeOp", "spirv.ExecutionMode", C.I32Array, [C.InModuleLikeBlock], None, ["parse"]),
        ("ExecutionModeIdOp", "spirv.ExecutionModeId", C.SymbolRefArray, [], Availability(min_version="V_1_2"),
         ["parse", "verify"]),
]):
    define(op)
