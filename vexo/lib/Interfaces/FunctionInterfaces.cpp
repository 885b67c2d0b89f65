// FunctionOpInterface: argument and result attributes and the function
// check.
#include "vexo/Interfaces/FunctionInterfaces.h"

#include "vexo/IR/Dialect.h"

using namespace vexo;

Type detail::FunctionOpInterfaceTraits::cloneFunctionLikeType(Type type, TypeRange inputs, TypeRange results) {
  if (auto graph = tarn::dyn_cast<GraphType>(type))
    return graph.clone(inputs, results);
  return FunctionType::get(type.getContext(), inputs, results);
}

namespace {
tarn::ArrayRef<Type> getInputsOf(Type type) {
  if (auto function = tarn::dyn_cast<FunctionType>(type))
    return function.getInputs();
  if (auto graph = tarn::dyn_cast<GraphType>(type))
    return graph.getInputs();
  return {};
}
tarn::ArrayRef<Type> getResultsOf(Type type) {
  if (auto function = tarn::dyn_cast<FunctionType>(type))
    return function.getResults();
  if (auto graph = tarn::dyn_cast<GraphType>(type))
    return graph.getResults();
  return {};
}

DictionaryAttr getDictAt(ArrayAttr array, unsigned index, VEXOContext *context) {
  if (!array || index >= array.size())
    return DictionaryAttr::get(context);
  auto dict = tarn::dyn_cast<DictionaryAttr>(array[index]);
  return dict ? dict : DictionaryAttr::get(context);
}

void setDictAt(Operation *op, tarn::StringRef arrayName, unsigned count, unsigned index, DictionaryAttr dict) {
  VEXOContext *context = op->getContext();
  auto array = op->getAttrOfType<ArrayAttr>(arrayName);
  tarn::SmallVector<Attribute, 8> entries;
  for (unsigned i = 0; i < count; ++i)
    entries.push_back(array && i < array.size() ? array[i] : Attribute(DictionaryAttr::get(context)));
  if (index < entries.size())
    entries[index] = dict;
  bool allEmpty = true;
  for (Attribute entry : entries)
    if (auto d = tarn::dyn_cast<DictionaryAttr>(entry); !d || !d.empty())
      allEmpty = false;
  op->setAttr(arrayName, allEmpty ? Attribute() : Attribute(ArrayAttr::get(context, entries)));
}

tarn::LogicalResult verifyAttrArray(FunctionOpInterface op, ArrayAttr array, unsigned expected, bool isArgument) {
  Operation *operation = op.getOperation();
  tarn::StringRef kind = isArgument ? "argument" : "result";
  if (!array)
    return tarn::success();
  if (array.size() != expected)
    return operation->emitOpError() << "expects " << kind
                                    << " attribute array to have the same number of elements as the number of function "
                                    << kind << "s, got " << unsigned(array.size()) << ", but expected " << expected;
  for (unsigned i = 0; i < expected; ++i) {
    auto dict = tarn::dyn_cast<DictionaryAttr>(array[i]);
    if (!dict)
      return operation->emitOpError() << "expects " << kind << " attribute dictionary to be a DictionaryAttr, but got `"
                                      << array[i] << "`";
    for (const NamedAttribute &attr : dict) {
      tarn::StringRef prefix = attr.getNameDialect();
      if (prefix.empty())
        return operation->emitOpError() << (isArgument ? "arguments" : "results")
                                        << " may only have dialect attributes";
      Dialect *dialect = operation->getContext()->getLoadedDialect(prefix);
      if (!dialect)
        continue;
      tarn::LogicalResult result = isArgument ? dialect->verifyRegionArgAttribute(operation, 0, i, attr)
                                              : dialect->verifyRegionResultAttribute(operation, 0, i, attr);
      if (tarn::failed(result))
        return tarn::failure();
    }
  }
  return tarn::success();
}
} // namespace

tarn::ArrayRef<Type> FunctionOpInterface::getArgumentTypes() { return getInputsOf(getFunctionType()); }
tarn::ArrayRef<Type> FunctionOpInterface::getResultTypes() { return getResultsOf(getFunctionType()); }

DictionaryAttr FunctionOpInterface::getArgAttrDict(unsigned index) {
  return function_interface_impl::getArgAttrDict(*this, index);
}
DictionaryAttr FunctionOpInterface::getResultAttrDict(unsigned index) {
  return function_interface_impl::getResultAttrDict(*this, index);
}
Attribute FunctionOpInterface::getArgAttr(unsigned index, tarn::StringRef name) { return getArgAttrDict(index).get(name); }
Attribute FunctionOpInterface::getResultAttr(unsigned index, tarn::StringRef name) {
  return getResultAttrDict(index).get(name);
}
void FunctionOpInterface::setArgAttr(unsigned index, tarn::StringRef name, Attribute value) {
  NamedAttrList attrs(getArgAttrDict(index));
  attrs.set(name, value);
  function_interface_impl::setArgAttrs(*this, index, attrs.getAttrs());
}
void FunctionOpInterface::setResultAttr(unsigned index, tarn::StringRef name, Attribute value) {
  NamedAttrList attrs(getResultAttrDict(index));
  attrs.set(name, value);
  function_interface_impl::setResultAttrs(*this, index, attrs.getAttrs());
}

DictionaryAttr function_interface_impl::getArgAttrDict(FunctionOpInterface op, unsigned index) {
  return getDictAt(op.getArgAttrsAttr(), index, op.getContext());
}
DictionaryAttr function_interface_impl::getResultAttrDict(FunctionOpInterface op, unsigned index) {
  return getDictAt(op.getResAttrsAttr(), index, op.getContext());
}
tarn::ArrayRef<NamedAttribute> function_interface_impl::getArgAttrs(FunctionOpInterface op, unsigned index) {
  return getArgAttrDict(op, index).getValue();
}
tarn::ArrayRef<NamedAttribute> function_interface_impl::getResultAttrs(FunctionOpInterface op, unsigned index) {
  return getResultAttrDict(op, index).getValue();
}
void function_interface_impl::setArgAttrs(FunctionOpInterface op, unsigned index,
                                          tarn::ArrayRef<NamedAttribute> attributes) {
  setDictAt(op.getOperation(), "arg_attrs", op.getNumArguments(), index,
            DictionaryAttr::get(op.getContext(), attributes));
}
void function_interface_impl::setResultAttrs(FunctionOpInterface op, unsigned index,
                                             tarn::ArrayRef<NamedAttribute> attributes) {
  setDictAt(op.getOperation(), "res_attrs", op.getNumResults(), index,
            DictionaryAttr::get(op.getContext(), attributes));
}

tarn::LogicalResult function_interface_impl::verifyTrait(FunctionOpInterface op) {
  if (tarn::failed(op.verifyType()))
    return tarn::failure();
  if (tarn::failed(verifyAttrArray(op, op.getArgAttrsAttr(), op.getNumArguments(), true)))
    return tarn::failure();
  if (tarn::failed(verifyAttrArray(op, op.getResAttrsAttr(), op.getNumResults(), false)))
    return tarn::failure();
  if (op.getOperation()->getNumRegions() != 1)
    return op.getOperation()->emitOpError() << "expects one region";
  return op.verifyBody();
}
