// The hand-written members of the module structure operations: the module
// and its region check, functions, global variables, the symbol address
// operations, entry points and execution modes.
#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVControlFlowOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVParsingUtils.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/SymbolTable.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/FunctionInterfaces.h"

#include "tarn/APInt.h"
#include "tarn/ErrorHandling.h"
#include "tarn/SmallVector.h"

#include <set>
#include <utility>

using namespace vexo;
using namespace vexo::spirv;

namespace {

// Looks `symbol` up in the nearest symbol table around `from` (the
// framework answers from the running verification's shared tables). Null
// when `from` is null or nothing has the name.
Operation *lookupSymbolFrom(Operation *from, SymbolRefAttr symbol) {
  // A missing reference is treated like an unknown name, so callers test just the result for null.
  if (!from || !symbol)
    return nullptr;
  return SymbolTable::lookupNearestSymbolFrom(from, symbol);
}

// The operation that holds `op`'s block, or null.
Operation *getParentOfBlock(Operation *op) {
  // An operation not placed in a block gives null, which lookupSymbolFrom passes on as nothing
  // found; the callers therefore need no test of their own.
  Block *block = op->getBlock();
  return block ? block->getParentOp() : nullptr;
}

// `@a` qualifies; `@a::@b` does not, and neither does null or an attribute of another kind.
// Callers rely on a true answer when they cast to SymbolRefAttr and take the root reference as the
// whole name.
bool isFlatSymbolRef(Attribute attr) {
  auto ref = tarn::dyn_cast_or_null<SymbolRefAttr>(attr);
  return ref && ref.getNestedReferences().empty();
}

// Reads `@name` as a flat symbol reference; "invalid kind of attribute
// specified" for any other attribute.
tarn::ParseResult parseFlatSymbolRef(OpAsmParser &parser, FlatSymbolRefAttr &ref) {
  return parser.parseAttribute(ref, parser.getBuilder().getNoneType());
}

// Reads `@a, @b, ...` (one or more) into `refs`.
tarn::ParseResult parseSymbolRefList(OpAsmParser &parser, tarn::SmallVectorImpl<Attribute> &refs) {
  return parser.parseCommaSeparatedList([&]() -> tarn::ParseResult {
    FlatSymbolRefAttr ref;
    if (parseFlatSymbolRef(parser, ref))
      return tarn::failure();
    refs.push_back(ref);
    return tarn::success();
  });
}


// The discardable attributes of an operation whose syntax carries every
// inherent attribute itself; printed as a trailing dictionary.
void printDiscardableAttrs(OpAsmPrinter &printer, Operation *op) {
  printer.printOptionalAttrDict(op->getDiscardableAttrs());
}

} // namespace

//===----------------------------------------------------------------------===//
// spirv.module
//===----------------------------------------------------------------------===//

namespace {
// Adds the region and its one empty block, leaving the builder's insertion
// point where it was (or unset when it was unset).
void addModuleBody(OpBuilder &builder, OperationState &state) {
  // createBlock moves the insertion point into the new block. Without the save and restore, a
  // caller that builds several operations in a row would go on inserting inside this module.
  OpBuilder::InsertPoint saved = builder.saveInsertionPoint();
  builder.createBlock(state.addRegion());
  builder.restoreInsertionPoint(saved);
}
} // namespace

// Leaves out the addressing and memory models; a caller that wants them adds them to `state`
// itself or uses the longer form.
void ModuleOp::build(OpBuilder &builder, OperationState &state, std::optional<tarn::StringRef> name) {
  addModuleBody(builder, state);
  if (name)
    state.addAttribute(vexo::SymbolTable::getSymbolAttrName(), builder.getStringAttr(*name));
}

void ModuleOp::build(OpBuilder &builder, OperationState &state, AddressingModel addressingModel,
                     MemoryModel memoryModel, std::optional<VerCapExtAttr> vceTriple,
                     std::optional<tarn::StringRef> name) {
  state.addAttribute("addressing_model", AddressingModelAttr::get(builder.getContext(), addressingModel));
  state.addAttribute("memory_model", MemoryModelAttr::get(builder.getContext(), memoryModel));
  addModuleBody(builder, state);
  if (vceTriple)
    state.addAttribute("vce_triple", *vceTriple);
  if (name)
    state.addAttribute(vexo::SymbolTable::getSymbolAttrName(), builder.getStringAttr(*name));
}

// Reads `@name Logical GLSL450 requires <triple> attributes {...} { ... }`, where the name, the
// `requires` clause and the dictionary may be absent. The two models are keywords without quotes
// and must come in this order, as print writes them.
tarn::ParseResult ModuleOp::parse(OpAsmParser &parser, OperationState &state) {
  Region *body = state.addRegion();
  StringAttr name;
  (void)parser.parseOptionalSymbolName(name, vexo::SymbolTable::getSymbolAttrName(), state.attributes);

  AddressingModel addressingModel;
  MemoryModel memoryModel;
  if (parseEnumKeywordAttr<AddressingModelAttr>(addressingModel, parser, state) ||
      parseEnumKeywordAttr<MemoryModelAttr>(memoryModel, parser, state))
    return tarn::failure();

  if (tarn::succeeded(parser.parseOptionalKeyword("requires"))) {
    VerCapExtAttr triple;
    if (parser.parseAttribute(triple, Type(), "vce_triple", state.attributes))
      return tarn::failure();
  }
  if (parseCheckedAttrDict(parser, state, /*withKeyword=*/true) || parser.parseRegion(*body, {}))
    return tarn::failure();
  // Braces with nothing between them leave the region without a block. Adding one gives the module
  // the single body block its builds make, and print, told not to show an empty block, writes the
  // same empty braces again.
  if (body->empty())
    body->push_back(new Block());
  return tarn::success();
}

void ModuleOp::print(OpAsmPrinter &printer) {
  if (std::optional<tarn::StringRef> name = getSymName()) {
    printer << " ";
    printer.printSymbolName(*name);
  }
  tarn::SmallVector<tarn::StringRef, 4> elided = {"addressing_model", "memory_model", "sym_name"};
  // An unverified module may lack its models; it prints what it has.
  if (AddressingModelAttr addressing = getAddressingModelAttr())
    printer << " " << stringifyAddressingModel(addressing.getValue());
  if (MemoryModelAttr memory = getMemoryModelAttr())
    printer << " " << stringifyMemoryModel(memory.getValue());
  if (std::optional<VerCapExtAttr> triple = getVceTriple()) {
    printer << " requires ";
    printer.printAttribute(*triple);
    elided.push_back("vce_triple");
  }
  printer.printOptionalAttrDictWithKeyword(getOperation(), elided);
  printer << " ";
  printer.printRegion(getBodyRegion(), /*printEntryBlockArgs=*/true, /*printBlockTerminators=*/true,
                      /*printEmptyBlock=*/false);
}

namespace {

bool isOfDialect(Operation &op, Dialect *dialect) { return op.getName().getDialect() == dialect; }

// The entry point's function, interface and (function, model) pair.
tarn::LogicalResult verifyEntryPoint(EntryPointOp entryPoint, const vexo::SymbolTable &table,
                                     std::set<std::pair<Operation *, ExecutionModel>> &seen) {
  // The lookup is typed, so an unknown name and a symbol that is not a function end in the same
  // error.
  auto function = table.lookup<FuncOp>(entryPoint.getFn());
  if (!function)
    return entryPoint.emitError("function '") << entryPoint.getFn() << "' not found in 'spirv.module'";
  if (ArrayAttr interface = entryPoint.getInterface()) {
    for (Attribute element : interface) {
      // Nested references are refused before the lookup, because the lookup uses the root name
      // alone and could otherwise accept `@v::@x` for a variable `@v`.
      if (!isFlatSymbolRef(element))
        return entryPoint.emitError("expected symbol reference for interface specification instead of '")
               << element;
      auto ref = tarn::cast<SymbolRefAttr>(element);
      if (!table.lookup<GlobalVariableOp>(ref.getRootReference().getValue()))
        return entryPoint.emitError("expected spirv.GlobalVariable symbol reference instead of'") << ref << "'";
    }
  }
  // A function may serve several execution models, but with one entry point for each: `@main` as
  // GLCompute and again as Fragment passes, while a second GLCompute finds its pair already in the
  // set.
  if (!seen.insert({function.getOperation(), entryPoint.getExecutionModel()}).second)
    return entryPoint.emitError("duplicate of a previous EntryPointOp");
  return tarn::success();
}

// A body-less function must be an import; the operations directly in a
// function's blocks must be of the dialect.
tarn::LogicalResult verifyFunctionInModule(FuncOp function, Dialect *dialect) {
  std::optional<LinkageAttributesAttr> linkage = function.getLinkageAttributes();
  bool isImport = linkage && linkage->getLinkageType() &&
                  linkage->getLinkageType().getValue() == LinkageType::Import;
  if (function.getBody().empty() && !isImport)
    return function.emitError("'spirv.module' cannot contain external functions without 'Import' "
                              "linkage_attributes (LinkageAttributes)");
  // The verifier's walk tells when every op there is of one dialect.
  const vexo::detail::VerifierWalkFacts *facts = vexo::detail::getActiveVerifierWalkFacts();
  // The shortcut applies when a verification is running and its walk found the body to be of this
  // one dialect. In every other case the loop below decides and finds the operation to blame.
  if (facts && facts->getSharedDialect(&function.getBody()) == dialect)
    return tarn::success();
  for (Block &block : function.getBody())
    for (Operation &op : block)
      if (!isOfDialect(op, dialect))
        return op.emitError("functions in 'spirv.module' can only contain spirv.* ops");
  return tarn::success();
}

} // namespace

// Checks in one pass what needs the whole module in view: the dialect of the operations, the
// targets of the entry points and the contents of the functions. The symbol table is complete
// before the loop starts, so an entry point may stand before the function it names. The first
// failure ends the check.
tarn::LogicalResult ModuleOp::verifyRegions() {
  // A module built by other means than its builds or its parser may have no
  // block: there is nothing to check then.
  Block *body = getBody();
  if (!body)
    return tarn::success();
  Dialect *dialect = getOperation()->getName().getDialect();
  // A verification shares its tables: the module's is built once for the
  // lookups of its ops and for these checks.
  SymbolTableCollection localTables;
  // `localTables` is the fallback when no verification is running. It has to stay in scope as long
  // as `table`, which may refer into it.
  const vexo::SymbolTable &table =
      vexo::detail::getActiveSymbolTableCollectionOr(localTables).getSymbolTable(getOperation());
  // Shared by the calls to verifyEntryPoint, so of two equal entry points the later one is
  // reported.
  std::set<std::pair<Operation *, ExecutionModel>> entryPoints;
  for (Operation &op : *body) {
    if (!isOfDialect(op, dialect))
      return op.emitError("'spirv.module' can only contain spirv.* ops");
    if (auto entryPoint = tarn::dyn_cast<EntryPointOp>(&op)) {
      if (tarn::failed(verifyEntryPoint(entryPoint, table, entryPoints)))
        return tarn::failure();
    } else if (auto function = tarn::dyn_cast<FuncOp>(&op)) {
      if (tarn::failed(verifyFunctionInModule(function, dialect)))
        return tarn::failure();
    }
  }
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.func
//===----------------------------------------------------------------------===//

void FuncOp::build(OpBuilder &builder, OperationState &state, tarn::StringRef name, FunctionType type,
                   FunctionControl control, tarn::ArrayRef<NamedAttribute> attrs) {
  // The region is added without a block, so the result is a declaration until addEntryBlock or the
  // caller fills it. `attrs` is appended with no check here for names already set.
  state.addAttribute(vexo::SymbolTable::getSymbolAttrName(), builder.getStringAttr(name));
  state.addAttribute(getFunctionTypeAttrName(state.name), TypeAttr::get(type));
  state.addAttribute("function_control", FunctionControlAttr::get(builder.getContext(), control));
  state.attributes.append(attrs);
  state.addRegion();
}

// The syntax is that of parseFunctionLikeOp with the control string between signature and
// dictionary, as in `@f(%a : i32) -> i32 "None" { ... }`. The two lambdas supply what is
// particular to this operation: how to build its type and what follows the signature.
tarn::ParseResult FuncOp::parse(OpAsmParser &parser, OperationState &state) {
  Builder &builder = parser.getBuilder();
  auto makeType = [&](tarn::ArrayRef<Type> inputs, tarn::ArrayRef<Type> results) -> Type {
    return builder.getFunctionType(inputs, results);
  };
  auto parseControl = [&]() -> tarn::ParseResult {
    FunctionControl control;
    return parseEnumStrAttr<FunctionControlAttr>(control, parser, state);
  };
  FunctionLikeAttrNames names{getFunctionTypeAttrName(state.name), getArgAttrsAttrName(state.name),
                              getResAttrsAttrName(state.name)};
  return parseFunctionLikeOp(parser, state, names, makeType, parseControl);
}

// Mirrors parse: `printControl` runs at the place where parse reads the control string. The elided
// names are those that the signature and this string already show.
void FuncOp::print(OpAsmPrinter &printer) {
  FunctionType type = getFunctionType();
  auto printControl = [&] { printer << " \"" << stringifyFunctionControl(getFunctionControl()) << "\""; };
  printFunctionLikeOp(printer, getOperation(), getSymName(), type.getInputs(), type.getResults(), getArgAttrsAttr(),
                      getResAttrsAttr(), getBody(), printControl,
                      {"function_control", "function_type", "arg_attrs", "res_attrs"});
}

// A declaration has no region to call, which callers learn from the null.
Region *FuncOp::getCallableRegion() { return getBody().empty() ? nullptr : &getBody(); }

// Meant for a function that has no body yet. A second call, or one without a usable function type,
// is a fatal error and not a failure result, so the caller must be sure of both beforehand.
Block *FuncOp::addEntryBlock() {
  Region &body = getBody();
  if (!body.empty())
    tarn::report_fatal_error("'spirv.func' op already has an entry block");
  // The attribute is read as it is: an op that does not verify may lack it
  // or hold another type, and then gives no arguments to make.
  TypeAttr typeAttr = getFunctionTypeAttr();
  auto type = tarn::dyn_cast_or_null<FunctionType>(typeAttr ? typeAttr.getValue() : Type());
  if (!type)
    tarn::report_fatal_error("'spirv.func' op has no function type to make an entry block from");
  // The region owns the block from push_back on. The arguments follow the signature's order, which
  // verifyBody compares: `(f32, i32)` gives an f32 and then an i32.
  auto *entry = new Block();
  body.push_back(entry);
  for (Type input : type.getInputs())
    entry->addArgument(input, getLoc());
  return entry;
}

namespace {

// Whether argument `index` carries "spirv.decoration" with one of `wanted`.
// A missing argument dictionary (a short "arg_attrs") counts as empty.
bool hasArgumentDecoration(FuncOp function, unsigned index, std::initializer_list<Decoration> wanted) {
  // The first attribute with this name settles the answer: a value of another kind, or a
  // decoration not in `wanted`, gives false without reading further.
  for (const NamedAttribute &attr : function_interface_impl::getArgAttrs(FunctionOpInterface(function.getOperation()), index)) {
    if (attr.getName().getValue() != DecorationAttr::name)
      continue;
    auto decoration = tarn::dyn_cast<DecorationAttr>(attr.getValue());
    if (!decoration)
      return false;
    for (Decoration candidate : wanted)
      if (decoration.getValue() == candidate)
        return true;
    return false;
  }
  return false;
}

bool isPhysicalStorageBufferPointer(Type type) {
  auto pointer = tarn::dyn_cast<PointerType>(type);
  return pointer && pointer.getStorageClass() == StorageClass::PhysicalStorageBuffer;
}

} // namespace

// Holds the signature to one result at most and to the aliasing rule for physical storage buffer
// pointers. Arguments that are not pointers are skipped. For the others the pointee decides which
// pair of decorations counts: AliasedPointer or RestrictPointer when it is itself a pointer,
// Aliased or Restrict otherwise.
tarn::LogicalResult FuncOp::verifyType() {
  FunctionType type = getFunctionType();
  if (type.getNumResults() > 1)
    return emitOpError("cannot have more than one result");
  tarn::ArrayRef<Type> inputs = type.getInputs();
  for (unsigned index = 0; index < inputs.size(); ++index) {
    auto argument = tarn::dyn_cast<PointerType>(inputs[index]);
    if (!argument)
      continue;
    Type pointee = argument.getPointeeType();
    // For `ptr<ptr<f32, PhysicalStorageBuffer>, Function>` the decoration concerns the inner
    // pointer. The `continue` keeps all pointer pointees out of the test below, which asks for the
    // other pair.
    if (tarn::isa<PointerType>(pointee)) {
      if (isPhysicalStorageBufferPointer(pointee) &&
          !hasArgumentDecoration(*this, index, {Decoration::AliasedPointer, Decoration::RestrictPointer}))
        return emitOpError("with a pointer points to a physical buffer pointer must be decorated either "
                           "'AliasedPointer' or 'RestrictPointer'");
      continue;
    }
    bool needsAliasing = false;
    // With an array pointee the element type decides. For the remaining pointees it is the
    // argument's own storage class, so `ptr<f32, PhysicalStorageBuffer>` needs Aliased or
    // Restrict.
    if (auto array = tarn::dyn_cast<ArrayType>(pointee))
      needsAliasing = isPhysicalStorageBufferPointer(array.getElementType());
    else
      needsAliasing = argument.getStorageClass() == StorageClass::PhysicalStorageBuffer;
    if (needsAliasing && !hasArgumentDecoration(*this, index, {Decoration::Aliased, Decoration::Restrict}))
      return emitOpError("with physical buffer pointer must be decorated either 'Aliased' or 'Restrict'");
  }
  return tarn::success();
}

namespace {
// A return inside a function must match the function's results.
tarn::LogicalResult verifyReturnAgainst(Operation *op, FunctionType type) {
  // A return without a value is right just where the function has no results. Operations other
  // than the two returns pass untouched.
  if (tarn::isa<ReturnOp>(op)) {
    if (type.getNumResults() != 0)
      return op->emitOpError("cannot be used in functions returning value");
    return tarn::success();
  }
  auto returnValue = tarn::dyn_cast<ReturnValueOp>(op);
  if (!returnValue)
    return tarn::success();
  // Also guards the getResult(0) calls below, which need a result to exist.
  if (type.getNumResults() != 1)
    return returnValue.emitOpError("returns 1 value but enclosing function requires ")
           << type.getNumResults() << " results";
  // The function's check runs before the ops in its body are verified: a
  // return without its one operand is left to its own verification.
  if (op->getNumOperands() != 1)
    return tarn::success();
  Type valueType = returnValue.getValue().getType();
  if (valueType != type.getResult(0))
    return returnValue.emitOpError(" return value's type (")
           << valueType << ") mismatch with function's result type (" << type.getResult(0) << ")";
  return tarn::success();
}

// Checks the returns under `region` against `type`, each op after the ops
// nested in it (as a post-order walk does), stopping at the first failure.
// A loop of its own rather than a walk: a body of many ops calls no callback
// per op.
tarn::LogicalResult verifyReturnsIn(Region &region, FunctionType type) {
  for (Block &block : region)
    for (Operation &op : block) {
      // Recursion reaches returns inside nested regions as well as those directly in the
      // function's blocks. Its depth is that of the nesting, not the number of operations.
      for (Region &nested : op.getRegions())
        if (tarn::failed(verifyReturnsIn(nested, type)))
          return tarn::failure();
      if (tarn::isa<ReturnOp, ReturnValueOp>(&op) && tarn::failed(verifyReturnAgainst(&op, type)))
        return tarn::failure();
    }
  return tarn::success();
}

// Tells the verifier's walk which operations to collect for verifyReturns. It has to name the same
// kinds as the test in verifyReturnsIn, or the two ways of checking would disagree.
bool isReturn(Operation &op) { return tarn::isa<ReturnOp, ReturnValueOp>(&op); }

// The returns of the function `op` against its type: those of `returns`,
// in order, or those its body holds.
tarn::LogicalResult verifyReturns(Operation *op, const std::vector<Operation *> *returns) {
  // `op` must be a FuncOp. A null `returns` means that they have not been collected and the body
  // is searched; an empty list means there are none, and the check succeeds.
  auto function = tarn::cast<FuncOp>(op);
  FunctionType type = function.getFunctionType();
  if (!returns)
    return verifyReturnsIn(function.getBody(), type);
  for (Operation *returnOp : *returns)
    if (tarn::failed(verifyReturnAgainst(returnOp, type)))
      return tarn::failure();
  return tarn::success();
}
} // namespace

// Compares the entry block with the signature at once and then sees to the returns. A declaration
// has no entry block, so the comparison is skipped for it.
tarn::LogicalResult FuncOp::verifyBody() {
  FunctionType type = getFunctionType();
  if (!getBody().empty()) {
    Block &entry = getBody().front();
    // The count comes first so that getArgument(i) stays in range in the loop below.
    if (entry.getNumArguments() != type.getNumInputs())
      return emitOpError("entry block must have ")
             << type.getNumInputs() << " arguments to match function signature";
    for (unsigned i = 0; i < type.getNumInputs(); ++i) {
      Type argumentType = entry.getArgument(i).getType();
      if (argumentType != type.getInput(i))
        return emitOpError("type of entry block argument #")
               << i << "(" << argumentType << ") must match the type of the corresponding argument in "
               << "function signature(" << type.getInput(i) << ")";
    }
  }
  // The verifier's walk over the body meets the returns (each ends its
  // block, or fails its own verification): it checks them, before it
  // reports anything of the body.
  vexo::detail::VerifierWalkFacts *facts = vexo::detail::getActiveVerifierWalkFacts();
  // A true answer means that the walk has taken over the check and will hand verifyReturns the
  // returns it meets. Without a running walk, or if it declines, the body is searched right away;
  // for a declaration that finds nothing and succeeds.
  if (facts && facts->deferNestedCheck(getOperation(), isReturn, verifyReturns))
    return tarn::success();
  return verifyReturns(getOperation(), nullptr);
}

//===----------------------------------------------------------------------===//
// spirv.GlobalVariable
//===----------------------------------------------------------------------===//

void GlobalVariableOp::build(OpBuilder &, OperationState &state, TypeAttr type, StringAttr name,
                             FlatSymbolRefAttr initializer) {
  // The forms that take a name as a parameter end here. A null `initializer` is left out
  // altogether, since print and verify go by its presence.
  state.addAttribute("type", type);
  state.addAttribute(vexo::SymbolTable::getSymbolAttrName(), name);
  if (initializer)
    state.addAttribute("initializer", initializer);
}

// Sets the type alone; the symbol name must be among `namedAttrs`, as nothing here adds it.
void GlobalVariableOp::build(OpBuilder &, OperationState &state, TypeAttr type,
                             tarn::ArrayRef<NamedAttribute> namedAttrs) {
  state.addAttribute("type", type);
  state.attributes.append(namedAttrs);
}

void GlobalVariableOp::build(OpBuilder &builder, OperationState &state, Type type, tarn::StringRef name,
                             FlatSymbolRefAttr initializer) {
  build(builder, state, TypeAttr::get(type), builder.getStringAttr(name), initializer);
}

void GlobalVariableOp::build(OpBuilder &builder, OperationState &state, Type type, tarn::StringRef name,
                             unsigned descriptorSet, unsigned binding) {
  build(builder, state, TypeAttr::get(type), builder.getStringAttr(name), FlatSymbolRefAttr());
  // Stored as 32-bit integers, the form that the `bind` clause of printVariableDecorations
  // accepts.
  state.addAttribute(SPIRVDialect::getAttributeName(Decoration::DescriptorSet),
                     builder.getI32IntegerAttr(int32_t(descriptorSet)));
  state.addAttribute(SPIRVDialect::getAttributeName(Decoration::Binding),
                     builder.getI32IntegerAttr(int32_t(binding)));
}

void GlobalVariableOp::build(OpBuilder &builder, OperationState &state, Type type, tarn::StringRef name,
                             BuiltIn builtIn) {
  build(builder, state, TypeAttr::get(type), builder.getStringAttr(name), FlatSymbolRefAttr());
  // The built-in is kept as its name in a string, since the decoration syntax reads and prints a
  // string and not an enum attribute.
  state.addAttribute(SPIRVDialect::getAttributeName(Decoration::BuiltIn),
                     builder.getStringAttr(stringifyBuiltIn(builtIn)));
}

// Reads `@v initializer(@c) bind(0, 1) : !spirv.ptr<...>`. The initializer and the decorations are
// optional, but their order is fixed because each part is tried once.
tarn::ParseResult GlobalVariableOp::parse(OpAsmParser &parser, OperationState &state) {
  StringAttr name;
  if (parser.parseSymbolName(name, vexo::SymbolTable::getSymbolAttrName(), state.attributes))
    return tarn::failure();
  if (tarn::succeeded(parser.parseOptionalKeyword("initializer"))) {
    FlatSymbolRefAttr initializer;
    if (parser.parseLParen() || parser.parseAttribute(initializer, Type(), "initializer", state.attributes) ||
        parser.parseRParen())
      return tarn::failure();
  }
  // Taken before the decorations, so that a bad inherent attribute among them can be reported
  // where they begin. The check follows the parsing because it looks at what that stored in
  // `state`.
  tarn::SMLoc decorationsLoc = parser.getCurrentLocation();
  if (parseVariableDecorations(parser, state) || verifyParsedInherentAttrs(parser, state, decorationsLoc))
    return tarn::failure();
  tarn::SMLoc typeLoc = parser.getCurrentLocation();
  Type type;
  if (parser.parseColonType(type))
    return tarn::failure();
  // Refusing other types here gives the error a place in the text; verify repeats the test for
  // variables built in code.
  if (!tarn::isa<PointerType>(type))
    return parser.emitError(typeLoc, "expected spirv.ptr type");
  state.addAttribute("type", TypeAttr::get(type));
  return tarn::success();
}

void GlobalVariableOp::print(OpAsmPrinter &printer) {
  tarn::SmallVector<tarn::StringRef, 8> elided = {vexo::SymbolTable::getSymbolAttrName()};
  printer << " ";
  printer.printSymbolName(getSymName());
  if (std::optional<tarn::StringRef> initializer = getInitializer()) {
    printer << " initializer(";
    printer.printSymbolName(*initializer);
    printer << ")";
    elided.push_back("initializer");
  }
  // The type is written after the dictionary, behind the colon, so its name must be elided before
  // printVariableDecorations prints that dictionary.
  elided.push_back("type");
  printVariableDecorations(getOperation(), printer, elided);
  printer << " : " << getType();
}

tarn::LogicalResult GlobalVariableOp::verify() {
  auto pointer = tarn::dyn_cast<PointerType>(getType());
  if (!pointer)
    return emitOpError("result must be of a !spv.ptr type");
  StorageClass storageClass = pointer.getStorageClass();
  // Function storage belongs to variables inside a function body, not to one declared at module
  // scope.
  if (storageClass == StorageClass::Function || storageClass == StorageClass::Generic)
    return emitOpError("storage class cannot be '") << stringifyStorageClass(storageClass) << "'";
  std::optional<LinkageAttributesAttr> linkage = getLinkageAttributes();
  // An imported variable gets its value from the module that defines it, so an initializer here
  // would compete with that.
  if (linkage && linkage->getLinkageType() && linkage->getLinkageType().getValue() == LinkageType::Import &&
      getInitializerAttr())
    return emitOpError("with Import linkage type must not have an initializer");
  if (FlatSymbolRefAttr initializer = getInitializerAttr()) {
    // A name that leads nowhere gives null, which isa_and_nonnull turns into the same error as a
    // symbol of the wrong kind.
    Operation *target = lookupSymbolFrom(getParentOfBlock(getOperation()), initializer);
    if (!tarn::isa_and_nonnull<SpecConstantOp, SpecConstantCompositeOp>(target))
      return emitOpError("initializer must be result of a spirv.SpecConstant or spirv.SpecConstantCompositeOp op");
  }
  // The pointee is passed, not the variable's own pointer type: the rule is about a physical
  // buffer pointer stored in the variable.
  return verifyPhysicalStorageBufferDecorations(getOperation(), pointer.getPointeeType());
}

//===----------------------------------------------------------------------===//
// spirv.vexo.addressof and spirv.vexo.referenceof
//===----------------------------------------------------------------------===//

void AddressOfOp::build(OpBuilder &builder, OperationState &state, GlobalVariableOp variable) {
  // The build below reads the variable's type and symbol, so a null handle is stopped here with a
  // report that names the parameter.
  if (!variable)
    vexo::detail::reportFatalNullBuildOp(state, "variable");
  build(builder, state, variable.getType(), SymbolRefAttr::get(variable.getOperation()));
}

tarn::LogicalResult AddressOfOp::verify() {
  auto variable = tarn::dyn_cast_or_null<GlobalVariableOp>(
      lookupSymbolFrom(getParentOfBlock(getOperation()), getVariableAttr()));
  if (!variable)
    return emitOpError("expected spirv.GlobalVariable symbol");
  TypeAttr variableType = variable.getTypeAttr();
  // The variable may itself be unverified and lack its type; that counts as a mismatch.
  if (!variableType || getPointer().getType() != variableType.getValue())
    return emitOpError("result type mismatch with the referenced global variable's type");
  return tarn::success();
}

// Named even before verification, so a missing reference is allowed for.
void AddressOfOp::getAsmResultNames(OpAsmSetValueNameFn setNameFn) {
  FlatSymbolRefAttr variable = getVariableAttr();
  if (!variable)
    return;
  // Taking the address of `@counter` suggests the result name `%counter_addr`.
  std::string name = variable.getValue().str();
  name += "_addr";
  setNameFn(getPointer(), name);
}

tarn::LogicalResult ReferenceOfOp::verify() {
  Operation *target = lookupSymbolFrom(getParentOfBlock(getOperation()), getSpecConstAttr());
  Type expected;
  // The referenced operation may itself be unverified and lack its value
  // or type; it then gives no type to compare with.
  if (auto scalar = tarn::dyn_cast_or_null<SpecConstantOp>(target)) {
    // The type of a scalar constant is taken from its default value, so a default of `5 : i32`
    // asks for an i32 result; a composite states its type in an attribute.
    if (TypedAttr value = scalar.getDefaultValueAttr())
      expected = value.getType();
  } else if (auto composite = tarn::dyn_cast_or_null<SpecConstantCompositeOp>(target)) {
    if (TypeAttr type = composite.getTypeAttr())
      expected = type.getValue();
  }
  // An unknown symbol, one of another kind and a constant without a type all leave `expected` null
  // and share this error.
  if (!expected)
    return emitOpError("expected spirv.SpecConstant or spirv.SpecConstantComposite symbol");
  if (getReference().getType() != expected)
    return emitOpError("result type mismatch with the referenced specialization constant's type");
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// spirv.EntryPoint
//===----------------------------------------------------------------------===//

void EntryPointOp::build(OpBuilder &builder, OperationState &state, ExecutionModel executionModel,
                         FuncOp function, tarn::ArrayRef<Attribute> interfaceVars) {
  if (!function)
    vexo::detail::reportFatalNullBuildOp(state, "function");
  build(builder, state, ExecutionModelAttr::get(builder.getContext(), executionModel),
        SymbolRefAttr::get(function.getOperation()), builder.getArrayAttr(interfaceVars));
}

// `"GLCompute" @main, @in, @out {attrs}`. The trailing dictionary carries
// discardable attributes, so that printing and reading keeps them.
tarn::ParseResult EntryPointOp::parse(OpAsmParser &parser, OperationState &state) {
  ExecutionModel executionModel;
  FlatSymbolRefAttr function;
  if (parseEnumStrAttr<ExecutionModelAttr>(executionModel, parser, state) ||
      parser.parseAttribute(function, Type(), "fn", state.attributes))
    return tarn::failure();
  tarn::SmallVector<Attribute, 4> interfaceVars;
  // A comma promises at least one symbol: `"Kernel" @f,` with nothing after it is an error, while
  // no comma means an empty interface.
  if (tarn::succeeded(parser.parseOptionalComma()) && parseSymbolRefList(parser, interfaceVars))
    return tarn::failure();
  // Stored even when empty, as build does, so that parsed and built entry points carry the same
  // attributes.
  state.addAttribute("interface", parser.getBuilder().getArrayAttr(interfaceVars));
  return parseCheckedAttrDict(parser, state);
}

void EntryPointOp::print(OpAsmPrinter &printer) {
  printer << " \"" << stringifyExecutionModel(getExecutionModel()) << "\" ";
  printer.printSymbolName(getFn());
  if (ArrayAttr interface = getInterface()) {
    for (Attribute element : interface) {
      printer << ", ";
      printer.printAttribute(element);
    }
  }
  printDiscardableAttrs(printer, getOperation());
}

// Little can be judged from the entry point alone: its function, its interface variables and
// duplicates need the module's symbol table and the other entry points, which
// ModuleOp::verifyRegions has at hand.
tarn::LogicalResult EntryPointOp::verify() { return tarn::success(); }

//===----------------------------------------------------------------------===//
// spirv.ExecutionMode and spirv.ExecutionModeId
//===----------------------------------------------------------------------===//

void ExecutionModeOp::build(OpBuilder &builder, OperationState &state, FuncOp function,
                            ExecutionMode executionMode, tarn::ArrayRef<int> values) {
  if (!function)
    vexo::detail::reportFatalNullBuildOp(state, "function");
  build(builder, state, SymbolRefAttr::get(function.getOperation()),
        ExecutionModeAttr::get(builder.getContext(), executionMode), builder.getI32ArrayAttr(values));
}

void ExecutionModeIdOp::build(OpBuilder &builder, OperationState &state, FuncOp function,
                              ExecutionMode executionMode, tarn::ArrayRef<Attribute> values) {
  if (!function)
    vexo::detail::reportFatalNullBuildOp(state, "function");
  build(builder, state, SymbolRefAttr::get(function.getOperation()),
        ExecutionModeAttr::get(builder.getContext(), executionMode), builder.getArrayAttr(values));
}

namespace {
// The function and the mode, common to both execution-mode syntaxes.
tarn::ParseResult parseFunctionAndMode(OpAsmParser &parser, OperationState &state) {
  Attribute function;
  ExecutionMode executionMode;
  if (parser.parseAttribute(function, Type(), "fn", state.attributes))
    return tarn::failure();
  return parseEnumStrAttr<ExecutionModeAttr>(executionMode, parser, state);
}

// Takes the attributes rather than their values, because an unverified operation may lack either:
// a missing function prints nothing and a missing mode prints as an empty pair of quotes.
void printFunctionAndMode(OpAsmPrinter &printer, FlatSymbolRefAttr function, ExecutionModeAttr mode) {
  printer << " ";
  if (function)
    printer.printSymbolName(function.getValue());
  printer << " \"" << (mode ? stringifyExecutionMode(mode.getValue()) : tarn::StringRef()) << "\"";
}
} // namespace

// `@main "LocalSize", 8, 8, 1 {attrs}`: the values are 32-bit integers.
tarn::ParseResult ExecutionModeOp::parse(OpAsmParser &parser, OperationState &state) {
  if (parseFunctionAndMode(parser, state))
    return tarn::failure();
  Type i32 = parser.getBuilder().getI32Type();
  tarn::SmallVector<int32_t, 4> values;
  // Zero rounds are fine: a mode without operands stores an empty array. Each comma must be
  // followed by a value, so a trailing comma is an error.
  while (tarn::succeeded(parser.parseOptionalComma())) {
    tarn::SMLoc valueLoc = parser.getCurrentLocation();
    Attribute value;
    if (parser.parseAttribute(value, i32))
      return tarn::failure();
    auto integer = tarn::dyn_cast<IntegerAttr>(value);
    if (!integer)
      return parser.emitError(valueLoc, "expected a 32-bit integer execution mode value");
    values.push_back(int32_t(integer.getInt()));
  }
  state.addAttribute("values", parser.getBuilder().getI32ArrayAttr(values));
  return parseCheckedAttrDict(parser, state);
}

void ExecutionModeOp::print(OpAsmPrinter &printer) {
  printFunctionAndMode(printer, getFnAttr(), getExecutionModeAttr());
  if (ArrayAttr values = getValues()) {
    for (Attribute value : values) {
      printer << ", ";
      // Integers are written with their sign and without a type, which parse supplies again as
      // i32: all 32 bits set prints as -1, not as 4294967295. Any other element prints as a full
      // attribute.
      if (auto integer = tarn::dyn_cast_or_null<IntegerAttr>(value))
        integer.getValue().print(printer.getStream(), /*isSigned=*/true);
      else
        printer.printAttribute(value);
    }
  }
  printDiscardableAttrs(printer, getOperation());
}

// `@main "LocalSizeId" @x, @y, @z {attrs}`: one symbol reference or more.
tarn::ParseResult ExecutionModeIdOp::parse(OpAsmParser &parser, OperationState &state) {
  tarn::SmallVector<Attribute, 4> values;
  // Unlike the numbers of ExecutionModeOp, the first symbol follows the mode with no comma, and
  // the list needs at least one, as verify also demands.
  if (parseFunctionAndMode(parser, state) || parseSymbolRefList(parser, values))
    return tarn::failure();
  state.addAttribute("values", parser.getBuilder().getArrayAttr(values));
  return parseCheckedAttrDict(parser, state);
}

void ExecutionModeIdOp::print(OpAsmPrinter &printer) {
  printFunctionAndMode(printer, getFnAttr(), getExecutionModeAttr());
  printer << " ";
  bool first = true;
  if (ArrayAttr values = getValues()) {
    for (Attribute value : values) {
      if (!first)
        printer << ", ";
      first = false;
      if (auto ref = tarn::dyn_cast_or_null<SymbolRefAttr>(value))
        printer.printSymbolName(ref.getRootReference().getValue());
      else
        printer.printAttribute(value);
    }
  }
  printDiscardableAttrs(printer, getOperation());
}

tarn::LogicalResult ExecutionModeIdOp::verify() {
  ExecutionMode mode = getExecutionMode();
  if (mode != ExecutionMode::SubgroupsPerWorkgroupId && mode != ExecutionMode::LocalSizeId &&
      mode != ExecutionMode::LocalSizeHintId)
    return emitOpError("expected ExecutionMode that takes extra operands that are <id> operands, got: ")
           << stringifyExecutionMode(mode);
  ArrayAttr values = getValues();
  if (values.empty())
    return emitOpError("expected at least one value operand");
  // Without a parent operation there is no scope to search: every value
  // names a symbol that cannot be found.
  Operation *scope = getParentOfBlock(getOperation());
  for (Attribute value : values) {
    // Flatness is tested before the cast and the lookup, so the root name in the error below is
    // the whole reference.
    if (!isFlatSymbolRef(value))
      return emitOpError("expected value operands to be symbol reference");
    auto ref = tarn::cast<SymbolRefAttr>(value);
    if (!lookupSymbolFrom(scope, ref))
      return emitOpError("cannot find symbol referenced by value operand: ") << ref.getRootReference().getValue();
  }
  return tarn::success();
}
