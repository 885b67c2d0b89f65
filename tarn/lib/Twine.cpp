/*
 * Represents a concatenation as a tree of nodes and produces its text only on demand, by printing
 * the left child and then the right. Joining copies no characters: nodes point to strings and
 * other nodes, which must therefore outlive the use of the result.
 */
#include "tarn/Twine.h"
#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

namespace tarn {

Twine Twine::concat(const Twine &suffix) const {
  if (isTriviallyEmpty())
    return suffix;
  if (suffix.isTriviallyEmpty())
    return *this;
  // Fold unary sides into the new node so that the chain stays shallow.
  Child l, r;
  // By default each side points to a whole operand. A unary operand is replaced by its one child,
  // so joining two plain strings gives a node with two leaves and no nested nodes.
  Kind lk = Kind::Twine, rk = Kind::Twine;
  l.twine = this;
  r.twine = &suffix;
  if (isUnary()) {
    l = lhs;
    lk = lhsKind;
  }
  if (suffix.isUnary()) {
    r = suffix.lhs;
    rk = suffix.lhsKind;
  }
  return Twine(l, lk, r, rk);
}

void Twine::printChild(raw_ostream &os, Child child, Kind kind) {
  switch (kind) {
  case Kind::Null:
  case Kind::Empty: return;
  case Kind::Twine: child.twine->print(os); return;
  case Kind::CString: os << child.cString; return;
  case Kind::StdString: os << *child.stdString; return;
  case Kind::StringRef: os << *child.stringRef; return;
  case Kind::Char: os << child.character; return;
  case Kind::Decimal: os << child.decimal; return;
  case Kind::UDecimal: os << child.udecimal; return;
  }
}

void Twine::print(raw_ostream &os) const {
  printChild(os, lhs, lhsKind);
  printChild(os, rhs, rhsKind);
}

std::string Twine::str() const {
  if (isUnary()) {
    if (lhsKind == Kind::StdString)
      return *lhs.stdString;
    if (lhsKind == Kind::StringRef)
      return lhs.stringRef->str();
  }
  std::string out;
  raw_string_ostream os(out);
  print(os);
  return out;
}

// The result views either the operand's own characters or `storage`, so both must stay alive and
// unchanged while it is used. `storage` is written only when no single string can be viewed
// directly.
StringRef Twine::toStringRef(SmallVectorImpl<char> &storage) const {
  if (isUnary()) {
    switch (lhsKind) {
    case Kind::Empty: return StringRef();
    case Kind::CString: return StringRef(lhs.cString);
    case Kind::StdString: return StringRef(*lhs.stdString);
    case Kind::StringRef: return *lhs.stringRef;
    default: break;
    }
  }
  // The text is complete before `storage` is overwritten, so the twine may itself refer to the
  // contents of `storage`.
  std::string text = str();
  storage.assign(text.begin(), text.end());
  return StringRef(storage.data(), storage.size());
}

raw_ostream &operator<<(raw_ostream &os, const Twine &twine) {
  twine.print(os);
  return os;
}

} // namespace tarn
