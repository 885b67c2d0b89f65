# The unstructured control flow of a SPIR-V function body: the branches,
# the switch, the function terminators and the function call.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker

subsystem = Subsystem("SPIRVControlFlowOps", C.dialect, hand_source="ops/ControlFlowOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"', '"vexo/IR/SymbolTable.h"'])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

IntegerElements = attr_checker(34, "integer elements attribute")
I32DenseArray = attr_checker(35, "i32 dense array attribute")

# The traits of an unstructured branch, after its structural traits.
BRANCH_TRAITS = ["OpInvariants", "BranchOpInterface"] + C.PURE + ["IsTerminator", AVAILABILITY]
SEGMENTED_BRANCH_TRAITS = ["OpInvariants", "BytecodeOpInterface"] + BRANCH_TRAITS[1:]

# --- branches ----------------------------------------------------------------

define(Op("BranchOp", "spirv.Branch",
          args=[variadic_operand("targetOperands", C.VariadicAnyValue)],
          successors=[successor("target")],
          traits=BRANCH_TRAITS,
          predicates=[C.InFunctionLikeBlock],
          format="$target (`(` $targetOperands^ `:` type($targetOperands) `)`)? attr-dict",
          builders=[Builder(("Block *", "dest"), ("ValueRange", "destOperands", "{}"))],
          default_builders=False,
          extra_decls="""\
// All operands go to the one successor.
::vexo::SuccessorOperands getSuccessorOperands(unsigned index);"""))

define(Op("BranchConditionalOp", "spirv.BranchConditional",
          args=[operand("condition", C.Bool), variadic_operand("trueTargetOperands", C.VariadicAnyValue),
                variadic_operand("falseTargetOperands", C.VariadicAnyValue),
                optional_attr("branch_weights", C.I32Array)],
          successors=[successor("trueTarget"), successor("falseTarget")],
          segmented=True,
          traits=SEGMENTED_BRANCH_TRAITS,
          predicates=[C.InFunctionLikeBlock],
          hand=["parse", "verify"],
          builders=[Builder(("Value", "condition"), ("Block *", "trueBlock"),
                            ("ValueRange", "trueArguments"), ("Block *", "falseBlock"),
                            ("ValueRange", "falseArguments"),
                            ("::std::optional<::std::pair<uint32_t, uint32_t>>", "weights", "{}"))],
          extra_decls="""\
// Successor 0 takes the true-target operands, any other the false-target ones.
::vexo::SuccessorOperands getSuccessorOperands(unsigned index);"""))

define(Op("SwitchOp", "spirv.Switch",
          args=[operand("selector", C.Integer, cpp_class="IntegerType"),
                variadic_operand("defaultOperands", C.VariadicAnyNonToken),
                variadic_operand("targetOperands", C.VariadicAnyNonToken, sized_by="case_operand_segments"),
                optional_attr("literals", IntegerElements), attr("case_operand_segments", I32DenseArray)],
          successors=[successor("defaultTarget"), variadic_successor("caseTargets")],
          segmented=True,
          traits=SEGMENTED_BRANCH_TRAITS,
          predicates=[C.InFunctionLikeBlock],
          format="$selector `:` type($selector) `,` `[` "
                 "custom<SwitchOpCases>(ref(type($selector)), $defaultTarget, $defaultOperands, "
                 "type($defaultOperands), $literals, $caseTargets, $targetOperands, type($targetOperands), "
                 "$case_operand_segments) `]` attr-dict",
          hand=["verify"],
          builders=[Builder(("Value", "selector"), ("Block *", "defaultTarget"),
                            ("ValueRange", "defaultOperands"), ("DenseIntElementsAttr", "literals"),
                            ("BlockRange", "targets"),
                            ("ArrayRef<ValueRange>", "targetOperands", "{}")),
                    Builder(("Value", "selector"), ("Block *", "defaultTarget"),
                            ("ValueRange", "defaultOperands"), ("ArrayRef<::tarn::APInt>", "literals"),
                            ("BlockRange", "targets"),
                            ("ArrayRef<ValueRange>", "targetOperands", "{}")),
                    Builder(("Value", "selector"), ("Block *", "defaultTarget"),
                            ("ValueRange", "defaultOperands"), ("ArrayRef<int32_t>", "literals"),
                            ("BlockRange", "targets"),
                            ("ArrayRef<ValueRange>", "targetOperands", "{}")),
                    Builder(("Value", "selector"), ("ValueRange", "defaultOperands"),
                            ("ArrayRef<ValueRange>", "targetOperands"),
                            ("DenseIntElementsAttr", "literals"), ("Block *", "defaultTarget"),
                            ("BlockRange", "caseTargets")),
                    Builder(("TypeRange", "resultTypes"), ("Value", "selector"),
                            ("ValueRange", "defaultOperands"),
                            ("ArrayRef<ValueRange>", "targetOperands"),
                            ("DenseIntElementsAttr", "literals"), ("Block *", "defaultTarget"),
                            ("BlockRange", "caseTargets"))],
          extra_decls="""\
// Replaces the numbers of operands of the cases.
void setCaseOperandSegments(::tarn::ArrayRef<int32_t> segments);
// Successor 0 takes the default operands, successor i the operands of case i - 1.
::vexo::SuccessorOperands getSuccessorOperands(unsigned index);
// Those of every successor, in one walk over the case operand segments.
::tarn::SmallVector<::vexo::SuccessorOperands, 2> getAllSuccessorOperands();
// The empty range after the cases' operands.
::vexo::MutableOperandRange getOperandsAfterTheCases();
// The successor that constant operands (the selector first) choose; null
// when the selector is not a known integer.
::vexo::Block *getSuccessorForOperands(::tarn::ArrayRef<::vexo::Attribute> operands);
// The cases inside the brackets: the default target and each case value
// with its target, one per line. The selector's type gives the width of the
// case values.
static ::tarn::ParseResult parseSwitchOpCases(
    ::vexo::OpAsmParser &parser, ::vexo::Type selectorType, ::vexo::Block *&defaultTarget,
    ::tarn::SmallVectorImpl<::vexo::OpAsmParser::UnresolvedOperand> &defaultOperands,
    ::tarn::SmallVectorImpl<::vexo::Type> &defaultOperandTypes, ::vexo::DenseIntElementsAttr &literals,
    ::tarn::SmallVectorImpl<::vexo::Block *> &caseTargets,
    ::tarn::SmallVectorImpl<::vexo::OpAsmParser::UnresolvedOperand> &targetOperands,
    ::tarn::SmallVectorImpl<::vexo::Type> &targetOperandTypes, ::vexo::DenseI32ArrayAttr &caseOperandSegments);
static void printSwitchOpCases(::vexo::OpAsmPrinter &printer, ::vexo::Operation *op, ::vexo::Type selectorType,
                               ::vexo::Block *defaultTarget, ::vexo::OperandRange defaultOperands,
                               ::vexo::TypeRange defaultOperandTypes, ::vexo::DenseIntElementsAttr literals,
                               ::vexo::SuccessorRange caseTargets, ::vexo::OperandRange targetOperands,
                               ::vexo::TypeRange targetOperandTypes, ::vexo::DenseI32ArrayAttr caseOperandSegments);"""))

# --- function terminators ----------------------------------------------------

RETURN_TRAITS = ["OpInvariants"] + C.PURE + ["RegionBranchTerminatorOpInterface", "ReturnLike", "IsTerminator",
                                            AVAILABILITY]

define(Op("ReturnOp", "spirv.Return",
          traits=RETURN_TRAITS,
          predicates=[C.InFunctionLikeBlock],
          format="attr-dict",
          hand=["verify"]))

define(Op("ReturnValueOp", "spirv.ReturnValue",
          args=[operand("value", C.AnyValue)],
          traits=RETURN_TRAITS,
          predicates=[C.InFunctionLikeBlock],
          format="$value attr-dict `:` type($value)",
          hand=["verify"]))

define(Op("UnreachableOp", "spirv.Unreachable",
          traits=["OpInvariants", "IsTerminator", AVAILABILITY],
          predicates=[C.InFunctionLikeBlock],
          format="attr-dict",
          hand=["verify"]))

define(Op("KillOp", "spirv.Kill",
          traits=["OpInvariants", "IsTerminator", AVAILABILITY],
          availability=Availability(capabilities=[["Shader"]]),
          format="attr-dict"))

# --- function call ----------------------------------------------------------------

define(Op("FunctionCallOp", "spirv.FunctionCall",
          args=[attr("callee", C.FlatSymbolRef), variadic_operand("arguments", C.VariadicAnyValue),
                optional_attr("arg_attrs", C.DictionaryArray), optional_attr("res_attrs", C.DictionaryArray)],
          results=[optional_result("return_value", C.AnyValue)],
          traits=["OpInvariants", "BytecodeOpInterface", "ArgAndResultAttrsOpInterface", "CallOpInterface",
                  "SymbolUserOpInterface", AVAILABILITY],
          predicates=[C.InFunctionLikeBlock],
          format="$callee `(` $arguments `)` attr-dict `:` functional-type(operands, results)",
          hand=["verify"],
          builders=[Builder(("Type", "returnType"), ("FlatSymbolRefAttr", "callee"),
                            ("ValueRange", "arguments"))],
          extra_decls="""\
// The call interface: the callee as a symbol reference and the arguments.
::vexo::CallInterfaceCallable getCallableForCallee();
void setCalleeFromCallable(::vexo::CallInterfaceCallable callee);
::vexo::OperandRange getArgOperands() { return getArguments(); }
::vexo::MutableOperandRange getArgOperandsMutable() { return getArgumentsMutable(); }
// The callee must be a "spirv.func" whose signature the call matches.
::tarn::LogicalResult verifySymbolUses(::vexo::SymbolTableCollection &symbolTable);"""))
