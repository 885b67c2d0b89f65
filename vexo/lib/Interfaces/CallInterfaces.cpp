// Call interfaces.
#include "vexo/Interfaces/CallInterfaces.h"

using namespace vexo;

Operation *CallOpInterface::resolveCallable(SymbolTableCollection *symbolTable) {
  CallInterfaceCallable callable = getCallableForCallee();
  SymbolRefAttr symbol = callable.getSymbol();
  if (!symbol)
    return nullptr;
  if (symbolTable)
    return symbolTable->lookupNearestSymbolFrom(getOperation(), symbol);
  return SymbolTable::lookupNearestSymbolFrom(getOperation(), symbol);
}
