// Twine: a lazily concatenated string for building messages without
// intermediate allocations. A Twine refers to its pieces, so it must not
// outlive the expression that made it; pass it as `const Twine &`.
#ifndef TARN_TWINE_H
#define TARN_TWINE_H

#include "tarn/StringRef.h"

#include <cstdint>
#include <string>

namespace tarn {

// Represents a concatenation as a tree whose nodes have a left and a right child, each a union
// tagged by a Kind. Leaves point at the caller's strings or hold a character or number directly,
// and operator+ joins nodes through concat. The text is asked for through str, print or
// toStringRef, so every string and node referred to must still be alive then.
class raw_ostream;
template <typename T> class SmallVectorImpl;

class Twine {
  enum class Kind : uint8_t { Null, Empty, Twine, CString, StdString, StringRef, Char, Decimal, UDecimal };
  // The union does not know which member is set; the matching Kind must be changed together with
  // it.
  union Child {
    const Twine *twine;
    const char *cString;
    const std::string *stdString;
    const StringRef *stringRef;
    char character;
    long long decimal;
    unsigned long long udecimal;
  };

public:
  Twine() : lhsKind(Kind::Empty) {}
  // Null and "" both become Empty, so a CString child is non-null with at least one character.
  Twine(const char *str) {
    if (str && *str) {
      lhs.cString = str;
      lhsKind = Kind::CString;
    } else {
      lhsKind = Kind::Empty;
    }
  }
  Twine(std::nullptr_t) = delete;
  // Stores the address of the string object, not of its characters, so the object itself must stay
  // alive.
  Twine(const std::string &str) : lhsKind(Kind::StdString) { lhs.stdString = &str; }
  Twine(const StringRef &str) : lhsKind(Kind::StringRef) { lhs.stringRef = &str; }
  Twine(const StringLiteral &str) : lhsKind(Kind::StringRef) { lhs.stringRef = &str; }
  explicit Twine(char c) : lhsKind(Kind::Char) { lhs.character = c; }
  explicit Twine(int v) : lhsKind(Kind::Decimal) { lhs.decimal = v; }
  explicit Twine(long v) : lhsKind(Kind::Decimal) { lhs.decimal = v; }
  explicit Twine(long long v) : lhsKind(Kind::Decimal) { lhs.decimal = v; }
  explicit Twine(unsigned v) : lhsKind(Kind::UDecimal) { lhs.udecimal = v; }
  explicit Twine(unsigned long v) : lhsKind(Kind::UDecimal) { lhs.udecimal = v; }
  explicit Twine(unsigned long long v) : lhsKind(Kind::UDecimal) { lhs.udecimal = v; }
  // Copies the child pointers, not the text, so a copy lives no longer than the pieces of its
  // source.
  Twine(const Twine &) = default;
  Twine &operator=(const Twine &) = delete;

  Twine concat(const Twine &suffix) const;

  std::string str() const;
  void print(raw_ostream &os) const;
  // Looks at kinds, not lengths: a Twine over an empty std::string is not trivially empty.
  bool isTriviallyEmpty() const { return lhsKind == Kind::Empty && rhsKind == Kind::Empty; }
  // The text as one StringRef, using `storage` only when it is not one piece.
  StringRef toStringRef(SmallVectorImpl<char> &storage) const;

private:
  Twine(const Twine &l, const Twine &r) : lhsKind(Kind::Twine), rhsKind(Kind::Twine) {
    lhs.twine = &l;
    rhs.twine = &r;
  }
  // Takes the children by value, so a leaf can be placed in a new node without pointing at its old
  // one.
  Twine(Child l, Kind lk, Child r, Kind rk) : lhs(l), rhs(r), lhsKind(lk), rhsKind(rk) {}
  static void printChild(raw_ostream &os, Child child, Kind kind);
  bool isUnary() const { return rhsKind == Kind::Empty; }

  Child lhs{}, rhs{};
  Kind lhsKind = Kind::Empty, rhsKind = Kind::Empty;
};

inline Twine operator+(const Twine &a, const Twine &b) { return a.concat(b); }
// Twine(a) and the Twine made from b are gone on return, so the result must hold their children
// rather than their addresses.
inline Twine operator+(const char *a, const StringRef &b) { return Twine(a).concat(b); }
inline Twine operator+(const StringRef &a, const char *b) { return Twine(a).concat(b); }

raw_ostream &operator<<(raw_ostream &os, const Twine &twine);

} // namespace tarn

#endif
