// The builtin attributes.
#include "vexo/IR/BuiltinAttributes.h"

#include "AttributeDetail.h"
#include "UniquedLookup.h"
#include "VEXOContextImpl.h"

#include "vexo/IR/Dialect.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/SymbolTable.h"

#include "tarn/APSInt.h"
#include "tarn/ErrorHandling.h"
#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <algorithm>

using namespace vexo;

// Makes and reads the builtin attributes, whose content is uniqued in the context. The `get`
// functions first bring their input to one form, such as an integer at its type's width, a
// dictionary sorted without duplicate names, or equal dense elements folded to one. Only then do
// they look it up through `Base::get` or the table of word integers, since equal content has to
// arrive there as an equal key. Some common attributes are taken directly from fields of the
// context. The getters read the storage behind `getImpl()`, and typed classes such as BoolAttr or
// FlatSymbolRefAttr are views of a more general attribute's storage.
VEXOContext *Attribute::getContext() const { return getDialect().getContext(); }

void Attribute::dump() const {
  print(tarn::errs());
  tarn::errs() << "\n";
  tarn::errs().flush();
}

//===----------------------------------------------------------------------===//
// StringAttr
//===----------------------------------------------------------------------===//

namespace {
// The context of an attribute's type; a null type is the caller's fault,
// reported as such rather than followed.
VEXOContext *contextOfType(Type type, const char *attrName) {
  if (!type)
    tarn::report_fatal_error(tarn::Twine(attrName) + "::get: the type is a null type");
  return type.getContext();
}
} // namespace

// A string given without a type gets the none type. `emptyString` and `noneTy` are shortcuts that
// may still be null, and then the full path is taken.
StringAttr StringAttr::get(VEXOContext *context, tarn::StringRef text) {
  detail::VEXOContextImpl &impl = context->getImpl();
  if (text.empty() && impl.emptyString)
    return impl.emptyString;
  return Base::get(context, text, Type(impl.noneTy ? Type(impl.noneTy) : Type(NoneType::get(context))));
}
// The std::string made by `text.str()` is a temporary that lives to the end of this full
// expression, so the inner call has to finish within it. Keeping the StringRef in a variable of
// its own would leave it dangling.
StringAttr StringAttr::get(VEXOContext *context, const tarn::Twine &text) { return get(context, tarn::StringRef(text.str())); }
// Does not use the shared empty string, because that one carries the none type and the type is
// part of the content.
StringAttr StringAttr::get(tarn::StringRef text, Type type) { return Base::get(contextOfType(type, "StringAttr"), text, type); }
tarn::StringRef StringAttr::getValue() const { return getImpl()->value; }
Type StringAttr::getType() const { return getImpl()->type; }

//===----------------------------------------------------------------------===//
// IntegerAttr, BoolAttr
//===----------------------------------------------------------------------===//

namespace {
// The width at which a value of `type` is stored, so that one number has one representation per
// type. Other kinds of type end in a fatal error, so callers can use the result without a test.
unsigned getStorageWidth(Type type) {
  // Integer types first: they are the common case, and the test is inline.
  if (auto integer = tarn::dyn_cast<IntegerType>(type))
    return integer.getWidth();
  if (!type)
    tarn::report_fatal_error("IntegerAttr::get: the type is a null type");
  if (type.isIndex())
    return IndexType::kInternalStorageBitWidth;
  tarn::report_fatal_error("IntegerAttr needs an integer or index type");
}
} // namespace

// A value of one word is uniqued in the context's table of integers, which
// hashes it in a few instructions and keeps 8 bytes of table per attribute;
// a wider one in the general table.
namespace {
// Requires a value of a single word; both callers check that first. The word is zero-extended, so
// bits above the width are clear: -1 as i8 is looked up as 0xFF with width 8.
[[gnu::always_inline]] inline IntegerAttr getWordInteger(VEXOContext *context, Type type, const tarn::APInt &value) {
  uint64_t word = value.getZExtValue();
  unsigned width = value.getBitWidth();
  return detail::lookUpWordInteger(context, type, word, width, detail::hashWordInteger(type, word, width), &value);
}

// The width alone picks the table: 64 bits go to the table of words, 65 to the general one. Equal
// values of one type therefore meet in the same table and cannot end up as two attributes.
IntegerAttr getUniquedInteger(Type type, const tarn::APInt &value) {
  if (!value.isSingleWord())
    return IntegerAttr::Base::get(type.getContext(), type, value);
  return getWordInteger(type.getDialect().getContext(), type, value);
}

// Every other case of `IntegerAttr::get(Type, const APInt &)`: index types,
// values of another width, one-bit integers, values wider than a word.
[[gnu::noinline]] IntegerAttr getIntegerInGeneral(Type type, const tarn::APInt &value) {
  unsigned width = getStorageWidth(type);
  // Resizing treats the value as signed. An 8-bit 0xFF for i32 becomes 0xFFFFFFFF, that is -1, and
  // a 32-bit 300 for i8 keeps its low byte, 44.
  if (value.getBitWidth() != width)
    return getUniquedInteger(type, value.sextOrTrunc(width));
  // Signless one-bit integers are the booleans, so they share the attributes BoolAttr::get
  // returns. While those are not both set, the table is used, which also serves one-bit types with
  // a signedness.
  if (width == 1 && type.isSignlessInteger()) {
    detail::VEXOContextImpl &impl = type.getContext()->getImpl();
    if (impl.trueAttr && impl.falseAttr)
      return value.isZero() ? IntegerAttr(impl.falseAttr) : IntegerAttr(impl.trueAttr);
  }
  return getUniquedInteger(type, value);
}
} // namespace

// The signed flag matters above 64 bits: -1 for a 128-bit type gets both words filled with ones
// instead of a zero upper word.
IntegerAttr IntegerAttr::get(Type type, int64_t value) {
  return get(type, tarn::APInt(getStorageWidth(type), uint64_t(value), /*isSigned=*/true));
}
IntegerAttr IntegerAttr::get(Type type, const tarn::APInt &value) {
  // What both readers make, in place: a one-word value at the width of an
  // integer type of more than one bit. It must give what the general path
  // gives, which handles the rest. The type is told an integer type by its
  // class, the one of the context's i32 (set once the context is made;
  // before that everything goes the general way), which spares this path the
  // guarded type id and lets it call nothing but the table's lookup.
  if (type) {
    VEXOContext *context = type.getDialect().getContext();
    detail::VEXOContextImpl &impl = context->getImpl();
    Type i32 = impl.int32Ty;
    if (i32 && &type.getAbstractType() == &i32.getAbstractType()) {
      // The cast relies on the class comparison just above, which proves that the storage is an
      // IntegerTypeStorage.
      unsigned width = static_cast<const detail::IntegerTypeStorage *>(type.getImpl())->width;
      // A 32-bit value for i32 passes. A 16-bit value for i32 needs resizing, i1 may be a shared
      // boolean, and i128 does not fit in a word, so these fall through.
      if (value.getBitWidth() == width && width > 1 && value.isSingleWord())
        return getWordInteger(context, type, value);
    }
  }
  return getIntegerInGeneral(type, value);
}
// The signedness of the value moves into the type: an unsigned 8-bit 200 gives an 8-bit Unsigned
// type, never a signless one. The widths then agree, so no resizing follows.
IntegerAttr IntegerAttr::get(VEXOContext *context, const tarn::APSInt &value) {
  IntegerType type = IntegerType::get(context, value.getBitWidth(), value.isUnsigned() ? IntegerType::Unsigned : IntegerType::Signed);
  return get(type, tarn::APInt(value));
}

Type IntegerAttr::getType() const { return getImpl()->type; }
tarn::APInt IntegerAttr::getValue() const { return getImpl()->value; }
// Sign-extends whatever the type says: an unsigned 8-bit 200 reads as -56 here and as 200 through
// getUInt, and a set i1 reads as -1. The value has to fit in 64 bits.
int64_t IntegerAttr::getInt() const { return getImpl()->value.getSExtValue(); }
int64_t IntegerAttr::getSInt() const { return getImpl()->value.getSExtValue(); }
uint64_t IntegerAttr::getUInt() const { return getImpl()->value.getZExtValue(); }
// Only an unsigned type gives an unsigned result; signless integers are treated as signed.
tarn::APSInt IntegerAttr::getAPSInt() const { return tarn::APSInt(getValue(), getType().isUnsignedInteger()); }

// Reads the two shared attributes with no fallback, so it can be used only once the context has
// set them.
BoolAttr BoolAttr::get(VEXOContext *context, bool value) {
  detail::VEXOContextImpl &impl = context->getImpl();
  return value ? impl.trueAttr : impl.falseAttr;
}
// A BoolAttr is an IntegerAttr whose type is signless i1, with no storage of its own. One-bit
// types with a signedness do not count.
bool BoolAttr::classof(Attribute attr) {
  auto integer = tarn::dyn_cast<IntegerAttr>(attr);
  return integer && integer.getType().isSignlessInteger(1);
}
bool BoolAttr::getValue() const { return !IntegerAttr::getValue().isZero(); }

//===----------------------------------------------------------------------===//
// FloatAttr
//===----------------------------------------------------------------------===//

FloatAttr FloatAttr::get(Type type, double value) {
  tarn::APFloat converted(value);
  if (auto floatType = tarn::dyn_cast<FloatType>(type)) {
    // The loss is ignored on purpose: 0.1 for f32 becomes the nearest f32. Without the conversion
    // the value would keep the format of a double, whose bits do not match the type.
    bool losesInfo = false;
    (void)converted.convert(floatType.getFloatSemantics(), tarn::APFloat::rmNearestTiesToEven, &losesInfo);
  }
  return Base::get(contextOfType(type, "FloatAttr"), type, converted);
}
// Stores the value as given, so the caller must bring it in the format of `type`; only the double
// overload converts.
FloatAttr FloatAttr::get(Type type, const tarn::APFloat &value) {
  return Base::get(contextOfType(type, "FloatAttr"), type, value);
}
Type FloatAttr::getType() const { return getImpl()->type; }
tarn::APFloat FloatAttr::getValue() const { return getImpl()->value; }
// Converts a copy, so the attribute keeps its own format. f32 values come out exact, while formats
// with more precision than a double are rounded to nearest.
double FloatAttr::getValueAsDouble() const {
  tarn::APFloat value = getValue();
  bool losesInfo = false;
  (void)value.convert(tarn::APFloat::IEEEdouble(), tarn::APFloat::rmNearestTiesToEven, &losesInfo);
  return value.convertToDouble();
}

//===----------------------------------------------------------------------===//
// ArrayAttr, DictionaryAttr, UnitAttr
//===----------------------------------------------------------------------===//

ArrayAttr ArrayAttr::get(VEXOContext *context, tarn::ArrayRef<Attribute> elements) {
  return Base::get(context, elements);
}
tarn::ArrayRef<Attribute> ArrayAttr::getValue() const { return getImpl()->value; }

// The part before the first dot: "a.b.c" gives "a", and a name without a dot gives an empty
// result. The result points into the name's own text.
tarn::StringRef NamedAttribute::getNameDialect() const {
  tarn::StringRef text = name.getValue();
  size_t dot = text.find('.');
  return dot == tarn::StringRef::npos ? tarn::StringRef() : text.take_front(dot);
}

// Orders by text, because getNamed searches by text, and returns whether a name occurs twice. The
// sort is stable so that `get` can tell which of two equal names came last. Equal names are
// neighbours afterwards, so comparing pairs finds them all.
bool DictionaryAttr::sort(tarn::SmallVectorImpl<NamedAttribute> &entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const NamedAttribute &a, const NamedAttribute &b) {
    return a.getName().getValue() < b.getName().getValue();
  });
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i - 1].getName() == entries[i].getName())
      return true;
  return false;
}

// Sorts the caller's entries in place unless told that they are sorted. Names b, a, b become a, b,
// b, and the last b is returned. Passing true for unsorted entries would miss duplicates that are
// not adjacent.
std::optional<NamedAttribute> DictionaryAttr::findDuplicate(tarn::SmallVectorImpl<NamedAttribute> &entries,
                                                            bool isSorted) {
  if (!isSorted)
    sort(entries);
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i - 1].getName() == entries[i].getName())
      return entries[i];
  return std::nullopt;
}

DictionaryAttr DictionaryAttr::get(VEXOContext *context, tarn::ArrayRef<NamedAttribute> entries) {
  if (entries.empty())
    return getWithSorted(context, {});
  tarn::SmallVector<NamedAttribute, 8> sorted(entries.begin(), entries.end());
  if (sort(sorted)) {
    // Of equal names the last one given wins (sorting was stable).
    tarn::SmallVector<NamedAttribute, 8> unique;
    // An entry is dropped when its right neighbour has the same name. a=1, b=2, a=3 sorts to a=1,
    // a=3, b=2, and a=3, b=2 remain.
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (i + 1 < sorted.size() && sorted[i + 1].getName() == sorted[i].getName())
        continue;
      unique.push_back(sorted[i]);
    }
    return getWithSorted(context, unique);
  }
  return getWithSorted(context, sorted);
}

// The entries must be sorted by text and free of duplicates, which is not checked here. Otherwise
// the binary search could miss names, and the same entries in another order would form a second
// dictionary.
DictionaryAttr DictionaryAttr::getWithSorted(VEXOContext *context, tarn::ArrayRef<NamedAttribute> entries) {
  if (entries.empty()) {
    detail::VEXOContextImpl &impl = context->getImpl();
    if (impl.emptyDictionary)
      return impl.emptyDictionary;
  }
  return Base::get(context, entries);
}

tarn::ArrayRef<NamedAttribute> DictionaryAttr::getValue() const { return getImpl()->value; }

Attribute DictionaryAttr::get(tarn::StringRef key) const {
  std::optional<NamedAttribute> entry = getNamed(key);
  return entry ? entry->getValue() : Attribute();
}
Attribute DictionaryAttr::get(StringAttr key) const {
  tarn::ArrayRef<NamedAttribute> entries = getValue();
  // A short dictionary is scanned by comparing name attributes, which spares reading their text; a
  // longer one is cheaper to search by halves.
  if (entries.size() <= 8) {
    for (const NamedAttribute &entry : entries)
      if (entry.getName() == key)
        return entry.getValue();
    return Attribute();
  }
  return get(key.getValue());
}
std::optional<NamedAttribute> DictionaryAttr::getNamed(tarn::StringRef key) const {
  tarn::ArrayRef<NamedAttribute> entries = getValue();
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const NamedAttribute &entry, tarn::StringRef k) { return entry.getName().getValue() < k; });
  // The search stops at the first name not less than the key, which may be another name: looking
  // for b among a and c lands on c, so equality is still to be tested.
  if (it != entries.end() && it->getName().getValue() == key)
    return *it;
  return std::nullopt;
}

UnitAttr UnitAttr::get(VEXOContext *context) {
  detail::VEXOContextImpl &impl = context->getImpl();
  return impl.unitAttr ? impl.unitAttr : Base::get(context);
}

//===----------------------------------------------------------------------===//
// Symbol references, TypeAttr
//===----------------------------------------------------------------------===//

SymbolRefAttr SymbolRefAttr::get(StringAttr root, tarn::ArrayRef<FlatSymbolRefAttr> nested) {
  // The context is taken from the root, which therefore must not be null.
  return Base::get(root.getContext(), root, nested);
}
SymbolRefAttr SymbolRefAttr::get(VEXOContext *context, tarn::StringRef root, tarn::ArrayRef<FlatSymbolRefAttr> nested) {
  return get(StringAttr::get(context, root), nested);
}
FlatSymbolRefAttr SymbolRefAttr::get(VEXOContext *context, tarn::StringRef root) {
  return get(StringAttr::get(context, root));
}
FlatSymbolRefAttr SymbolRefAttr::get(StringAttr root) {
  // A flat reference is the same stored attribute as a symbol reference with an empty nested list,
  // only wrapped in the narrower class.
  return FlatSymbolRefAttr(Base::get(root.getContext(), root, tarn::ArrayRef<FlatSymbolRefAttr>()).getImpl());
}
// The reference holds the op's name, not the op, so renaming the symbol later leaves this
// attribute with the old name.
FlatSymbolRefAttr SymbolRefAttr::get(Operation *symbol) {
  StringAttr name = SymbolTable::getSymbolName(symbol);
  if (!name)
    tarn::report_fatal_error("a symbol reference to an op without a symbol name");
  return get(name);
}
StringAttr SymbolRefAttr::getRootReference() const { return getImpl()->root; }
// The leaf is the last name of the path: c for @a::@b::@c, and the root itself for plain @a.
StringAttr SymbolRefAttr::getLeafReference() const {
  tarn::ArrayRef<FlatSymbolRefAttr> nested = getNestedReferences();
  return nested.empty() ? getRootReference() : nested.back().getAttr();
}
tarn::ArrayRef<FlatSymbolRefAttr> SymbolRefAttr::getNestedReferences() const { return getImpl()->nested; }

bool FlatSymbolRefAttr::classof(Attribute attr) {
  auto symbol = tarn::dyn_cast<SymbolRefAttr>(attr);
  return symbol && symbol.getNestedReferences().empty();
}

TypeAttr TypeAttr::get(Type type) { return Base::get(contextOfType(type, "TypeAttr"), type); }
Type TypeAttr::getValue() const { return getImpl()->value; }

//===----------------------------------------------------------------------===//
// Dense elements
//===----------------------------------------------------------------------===//

namespace {
// The bit width an element of `type` is stored with; 0 for non-scalars.
unsigned getElementBitWidth(Type type) {
  if (type.isIndex())
    return 64;
  if (auto integer = tarn::dyn_cast<IntegerType>(type))
    return integer.getWidth();
  if (auto floatType = tarn::dyn_cast<FloatType>(type))
    return floatType.getWidth();
  return 0;
}
// Each element takes whole 64-bit words: widths 1 to 64 take one, 65 to 128 take two. The minimum
// of one keeps makeIntOrFP from dividing by zero when the width is 0.
unsigned getWordsPerElement(Type elementType) {
  unsigned width = getElementBitWidth(elementType);
  return std::max(1u, (width + 63) / 64);
}

void appendWords(tarn::SmallVectorImpl<uint64_t> &data, const tarn::APInt &value, unsigned width) {
  // Widening here fills with zeros: an 8-bit 0xFF for i32 elements is stored as 255. The int32_t
  // and int64_t overloads of `get` build their values at full width beforehand and so keep the
  // sign.
  tarn::APInt sized = value.getBitWidth() == width ? value : value.zextOrTrunc(width);
  const uint64_t *raw = sized.getRawData();
  unsigned words = std::max(1u, (width + 63) / 64);
  for (unsigned i = 0; i < words; ++i)
    data.push_back(i < sized.getNumWords() ? raw[i] : 0);
}

// Callers pass either one value or one per element. One value is always marked a splat, also for a
// shape of a single element, and several equal values are cut down to the first. So 7, 7, 7 and a
// lone 7 for three elements give the same attribute. Empty data stays empty and is no splat.
DenseElementsAttr makeIntOrFP(ShapedType type, tarn::SmallVectorImpl<uint64_t> &data, unsigned wordsPerElement) {
  size_t count = data.size() / wordsPerElement;
  bool splat = count == 1 && type.getNumElements() != 1;
  if (count > 1) {
    bool allEqual = true;
    // Compares each element word by word with the first: with two words per element, element 2 is
    // words 4 and 5 against words 0 and 1.
    for (size_t i = 1; i < count && allEqual; ++i)
      for (unsigned w = 0; w < wordsPerElement; ++w)
        if (data[i * wordsPerElement + w] != data[w]) {
          allEqual = false;
          break;
        }
    if (allEqual) {
      data.resize(wordsPerElement);
      splat = true;
    }
  }
  if (count == 1 && type.getNumElements() == 1)
    splat = true;
  return DenseIntOrFPElementsAttr::get(type.getContext(), Type(type), tarn::ArrayRef<uint64_t>(data), splat);
}
} // namespace

// There is no dense storage as such: a dense attribute is either the integer and float kind or the
// string kind, and the methods below have to tell which before they touch the storage.
bool DenseElementsAttr::classof(Attribute attr) {
  return tarn::isa<DenseIntOrFPElementsAttr, DenseStringElementsAttr>(attr);
}

DenseElementsAttr DenseElementsAttr::get(ShapedType type, tarn::ArrayRef<Attribute> values) {
  Type elementType = type.getElementType();
  // The first value decides for all, so strings cannot be mixed with numbers. An empty list has no
  // first value and takes the numeric path.
  if (!values.empty() && tarn::isa<StringAttr>(values.front()) && !elementType.isIntOrIndexOrFloat()) {
    tarn::SmallVector<tarn::StringRef, 8> strings;
    for (Attribute value : values)
      strings.push_back(tarn::cast<StringAttr>(value).getValue());
    return DenseStringElementsAttr::get(type, strings);
  }
  unsigned width = getElementBitWidth(elementType);
  tarn::SmallVector<uint64_t, 16> data;
  for (Attribute value : values) {
    // Floats are stored as their bit pattern, 1.0 as f32 being 0x3F800000. Only the number of bits
    // is adjusted, never the format, so a float attribute must already have the element's type.
    if (auto integer = tarn::dyn_cast<IntegerAttr>(value))
      appendWords(data, integer.getValue(), width);
    else if (auto floatAttr = tarn::dyn_cast<FloatAttr>(value))
      appendWords(data, floatAttr.getValue().bitcastToAPInt(), width);
    else
      tarn::report_fatal_error("dense elements take integer and float attributes only");
  }
  return makeIntOrFP(type, data, getWordsPerElement(elementType));
}

DenseElementsAttr DenseElementsAttr::get(ShapedType type, tarn::ArrayRef<tarn::APInt> values) {
  unsigned width = getElementBitWidth(type.getElementType());
  tarn::SmallVector<uint64_t, 16> data;
  for (const tarn::APInt &value : values)
    appendWords(data, value, width);
  return makeIntOrFP(type, data, getWordsPerElement(type.getElementType()));
}

DenseElementsAttr DenseElementsAttr::get(ShapedType type, tarn::ArrayRef<tarn::APFloat> values) {
  unsigned width = getElementBitWidth(type.getElementType());
  tarn::SmallVector<uint64_t, 16> data;
  for (const tarn::APFloat &value : values)
    appendWords(data, value.bitcastToAPInt(), width);
  return makeIntOrFP(type, data, getWordsPerElement(type.getElementType()));
}

// Pushes exactly one word per value, so the element type must be one that takes a single word.
DenseElementsAttr DenseElementsAttr::get(ShapedType type, tarn::ArrayRef<bool> values) {
  tarn::SmallVector<uint64_t, 16> data;
  for (bool value : values)
    data.push_back(value ? 1 : 0);
  return makeIntOrFP(type, data, 1);
}

DenseElementsAttr DenseElementsAttr::get(ShapedType type, tarn::ArrayRef<tarn::StringRef> values) {
  return DenseStringElementsAttr::get(type, values);
}

// The numbers are stored as integers whatever the element type, so this suits integer and index
// elements; in an f32 shape a 1 would be the bit pattern 1, not 1.0.
DenseElementsAttr DenseElementsAttr::get(ShapedType type, tarn::ArrayRef<int32_t> values) {
  unsigned width = getElementBitWidth(type.getElementType());
  tarn::SmallVector<uint64_t, 16> data;
  for (int32_t value : values)
    appendWords(data, tarn::APInt(width, uint64_t(int64_t(value)), true), width);
  return makeIntOrFP(type, data, getWordsPerElement(type.getElementType()));
}

DenseElementsAttr DenseElementsAttr::get(ShapedType type, tarn::ArrayRef<int64_t> values) {
  unsigned width = getElementBitWidth(type.getElementType());
  tarn::SmallVector<uint64_t, 16> data;
  // The signed flag carries the sign past the first word: -1 for 128-bit elements is stored as two
  // words of ones.
  for (int64_t value : values)
    appendWords(data, tarn::APInt(width, uint64_t(value), true), width);
  return makeIntOrFP(type, data, getWordsPerElement(type.getElementType()));
}

ShapedType DenseElementsAttr::getType() const {
  if (auto strings = tarn::dyn_cast<DenseStringElementsAttr>(*this))
    return ShapedType(strings.getImpl()->type);
  return ShapedType(tarn::cast<DenseIntOrFPElementsAttr>(*this).getImpl()->type);
}

bool DenseElementsAttr::isSplat() const {
  if (auto strings = tarn::dyn_cast<DenseStringElementsAttr>(*this))
    return strings.getImpl()->splat;
  return tarn::cast<DenseIntOrFPElementsAttr>(*this).getImpl()->splat;
}

bool DenseElementsAttr::isIntOrIndexElements() const { return getElementType().isIntOrIndex(); }
bool DenseElementsAttr::isFloatElements() const { return tarn::isa<FloatType>(getElementType()); }
bool DenseElementsAttr::isStringElements() const { return tarn::isa<DenseStringElementsAttr>(*this); }

// The index counts elements, not words: element 2 of a 128-bit type starts at word 4. A splat
// stores one element, which is returned whatever the index. String elements have other storage and
// must not come here.
tarn::APInt DenseElementsAttr::getElementAPInt(int64_t index) const {
  auto *storage = tarn::cast<DenseIntOrFPElementsAttr>(*this).getImpl();
  Type elementType = getElementType();
  unsigned width = getElementBitWidth(elementType);
  unsigned words = getWordsPerElement(elementType);
  size_t first = storage->splat ? 0 : size_t(index) * words;
  if (first + words > storage->data.size())
    tarn::report_fatal_error("dense element index out of range");
  return tarn::APInt(width, storage->data.slice(first, words));
}

// Reads the stored bits back in the element type's format, the reverse of the bit cast made when
// the attribute was built.
tarn::APFloat DenseElementsAttr::getElementAPFloat(int64_t index) const {
  auto floatType = tarn::cast<FloatType>(getElementType());
  return tarn::APFloat(floatType.getFloatSemantics(), getElementAPInt(index));
}

tarn::StringRef DenseElementsAttr::getElementString(int64_t index) const {
  auto *storage = tarn::cast<DenseStringElementsAttr>(*this).getImpl();
  size_t slot = storage->splat ? 0 : size_t(index);
  if (slot >= storage->data.size())
    tarn::report_fatal_error("dense element index out of range");
  return storage->data[slot];
}

Attribute DenseElementsAttr::getElementAttr(int64_t index) const {
  Type elementType = getElementType();
  // Strings are tested first, as their element type is not a scalar and could not go to
  // IntegerAttr::get. The string attribute carries the element type, so it differs from an untyped
  // one with the same text.
  if (isStringElements())
    return StringAttr::get(getElementString(index), elementType);
  if (tarn::isa<FloatType>(elementType))
    return FloatAttr::get(elementType, getElementAPFloat(index));
  return IntegerAttr::get(elementType, getElementAPInt(index));
}

// Appends to `out` without clearing it, and writes a splat out in full, one value for each element
// of the shape. On failure `out` is untouched.
tarn::LogicalResult DenseElementsAttr::getAPIntValues(tarn::SmallVectorImpl<tarn::APInt> &out) const {
  if (!isIntOrIndexElements())
    return tarn::failure();
  for (int64_t i = 0, e = getNumElements(); i < e; ++i)
    out.push_back(getElementAPInt(i));
  return tarn::success();
}

// Only the shape changes: the stored elements keep their row-major order, so 2x3 can become 6 or
// 3x2. The data is not converted, so the new type needs the same element type. As the count is
// equal, the splat flag stays valid.
DenseElementsAttr DenseElementsAttr::reshape(ShapedType newType) const {
  if (newType.getNumElements() != getNumElements())
    tarn::report_fatal_error("reshaping dense elements to another element count");
  if (auto strings = tarn::dyn_cast<DenseStringElementsAttr>(*this))
    return DenseStringElementsAttr::Base::get(newType.getContext(), Type(newType), strings.getImpl()->data,
                                        strings.getImpl()->splat);
  auto *storage = tarn::cast<DenseIntOrFPElementsAttr>(*this).getImpl();
  return DenseIntOrFPElementsAttr::get(newType.getContext(), Type(newType), storage->data, storage->splat);
}

bool DenseIntElementsAttr::classof(Attribute attr) {
  auto dense = tarn::dyn_cast<DenseIntOrFPElementsAttr>(attr);
  // The storage is wrapped again as a DenseElementsAttr only to ask for its element type, so an
  // attribute with no elements is still told apart.
  return dense && DenseElementsAttr(dense.getImpl()).isIntOrIndexElements();
}
bool DenseFPElementsAttr::classof(Attribute attr) {
  auto dense = tarn::dyn_cast<DenseIntOrFPElementsAttr>(attr);
  return dense && DenseElementsAttr(dense.getImpl()).isFloatElements();
}

DenseStringElementsAttr DenseStringElementsAttr::get(ShapedType type, tarn::ArrayRef<tarn::StringRef> values) {
  // One value is a splat for any shape, and several equal strings are reduced to one, so both
  // spellings lead to the same attribute.
  bool splat = values.size() == 1;
  if (values.size() > 1 && std::all_of(values.begin(), values.end(), [&](tarn::StringRef s) { return s == values[0]; })) {
    values = values.take_front(1);
    splat = true;
  }
  return Base::get(type.getContext(), Type(type), values, splat);
}

// Nothing is checked here. The readers below expect integer `indices` with as many coordinates per
// entry as the shape has dimensions, entry after entry, and `values` holding one value per entry
// or a splat.
SparseElementsAttr SparseElementsAttr::get(ShapedType type, DenseElementsAttr indices, DenseElementsAttr values) {
  return Base::get(type.getContext(), Type(type), Attribute(indices), Attribute(values));
}
ShapedType SparseElementsAttr::getType() const { return ShapedType(getImpl()->type); }
DenseIntElementsAttr SparseElementsAttr::getIndices() const { return DenseIntElementsAttr(getImpl()->indices.getImpl()); }
DenseElementsAttr SparseElementsAttr::getValues() const { return DenseElementsAttr(getImpl()->values.getImpl()); }

namespace {
// The row-major position of the `n`th listed index of `sparse`, or -1 when
// it lies outside the shape. Each coordinate is checked against its own
// dimension: [0, 5] in a 2x3 shape is outside, not the element [1, 2].
int64_t getSparseFlatIndex(SparseElementsAttr sparse, int64_t n) {
  ShapedType type = sparse.getType();
  tarn::ArrayRef<int64_t> shape = type.getShape();
  DenseIntElementsAttr indices = sparse.getIndices();
  int64_t rank = int64_t(shape.size());
  int64_t flat = 0;
  for (int64_t d = 0; d < rank; ++d) {
    // Entry 1 of a rank 2 shape has its coordinates at elements 2 and 3. The position grows as
    // flat * dimension + index: [1, 2] in a 2x3 shape gives 1, then 1 * 3 + 2 = 5. An overflow
    // also counts as outside.
    int64_t index = indices.getElementAPInt(n * rank + d).getSExtValue();
    if (index < 0 || index >= shape[size_t(d)] || __builtin_mul_overflow(flat, shape[size_t(d)], &flat) ||
        __builtin_add_overflow(flat, index, &flat))
      return -1;
  }
  return flat < type.getNumElements() ? flat : -1;
}

// The number of listed indices of `sparse`.
int64_t getSparseIndexCount(SparseElementsAttr sparse) {
  // Six coordinates at rank 2 make three entries. A shape of rank 0 has no coordinates to divide,
  // so its values are counted instead.
  int64_t rank = sparse.getType().getRank();
  return rank ? sparse.getIndices().getNumElements() / rank : sparse.getValues().getNumElements();
}
} // namespace

tarn::LogicalResult SparseElementsAttr::getAPIntValues(tarn::SmallVectorImpl<tarn::APInt> &out) const {
  DenseElementsAttr values = getValues();
  if (!values.isIntOrIndexElements())
    return tarn::failure();
  ShapedType type = getType();
  int64_t total = type.getNumElements();
  unsigned width = getElementBitWidth(type.getElementType());
  // `out` may already hold values, so positions are counted from its old end.
  size_t first = out.size();
  for (int64_t i = 0; i < total; ++i)
    out.push_back(tarn::APInt(width, 0));
  // All elements start as zero and the listed ones are written over them, so the last entry wins
  // when an index is listed twice. If an entry lies outside the shape, the values appended so far
  // stay in `out`, and the caller should not use them.
  for (int64_t n = 0, count = getSparseIndexCount(*this); n < count; ++n) {
    int64_t flat = getSparseFlatIndex(*this, n);
    if (flat < 0)
      return tarn::failure();
    out[first + size_t(flat)] = values.getElementAPInt(n);
  }
  return tarn::success();
}

Attribute SparseElementsAttr::getElementAttr(int64_t index) const {
  DenseElementsAttr values = getValues();
  Attribute found;
  // The loop does not stop at a match: a later entry for the same index has to win, as in
  // getAPIntValues, and an entry outside the shape makes the result null even after a match.
  for (int64_t n = 0, count = getSparseIndexCount(*this); n < count; ++n) {
    int64_t flat = getSparseFlatIndex(*this, n);
    if (flat < 0)
      return Attribute();
    if (flat == index)
      found = values.getElementAttr(n);
  }
  if (found)
    return found;
  // An element that is not listed has the default of its kind: an empty string, 0.0 or 0, each
  // with the element type.
  Type elementType = getType().getElementType();
  if (values.isStringElements())
    return StringAttr::get("", elementType);
  if (tarn::isa<FloatType>(elementType))
    return FloatAttr::get(elementType, 0.0);
  return IntegerAttr::get(elementType, int64_t(0));
}

//===----------------------------------------------------------------------===//
// Dense arrays
//===----------------------------------------------------------------------===//

DenseArrayAttr DenseArrayAttr::get(VEXOContext *context, Type elementType, int64_t size,
                                   tarn::ArrayRef<char> rawData) {
  // `size` counts elements while `rawData` counts bytes, so the caller must keep the two in step.
  return Base::get(context, elementType, size, rawData);
}
Type DenseArrayAttr::getElementType() const { return getImpl()->elementType; }
int64_t DenseArrayAttr::getSize() const { return getImpl()->size; }
tarn::ArrayRef<char> DenseArrayAttr::getRawData() const { return getImpl()->raw; }

namespace {
// The element type that stands for T. bool has to come before the general case, which would give
// it 8 bits and make it equal to int8_t; int64_t gives 8 * 8 = 64 bits.
template <typename T> Type getDenseArrayElementType(VEXOContext *context) {
  if constexpr (std::is_same_v<T, bool>)
    return IntegerType::get(context, 1);
  else if constexpr (std::is_same_v<T, float>)
    return Float32Type::get(context);
  else if constexpr (std::is_same_v<T, double>)
    return Float64Type::get(context);
  else
    return IntegerType::get(context, sizeof(T) * 8);
}
} // namespace

template <typename T>
detail::DenseArrayAttrImpl<T> detail::DenseArrayAttrImpl<T>::get(VEXOContext *context, tarn::ArrayRef<T> content) {
  // The elements are taken as their bytes in memory, in the byte order of the host: three int32_t
  // values are 12 bytes with a size of 3. A bool takes sizeof(bool) bytes although its type has
  // one bit.
  tarn::ArrayRef<char> raw(reinterpret_cast<const char *>(content.data()), content.size() * sizeof(T));
  return DenseArrayAttrImpl<T>(
      DenseArrayAttr::get(context, getDenseArrayElementType<T>(context), int64_t(content.size()), raw).getImpl());
}

// The element type alone tells the typed arrays apart, so an empty int32_t array is still not an
// int64_t one.
template <typename T> bool detail::DenseArrayAttrImpl<T>::classof(Attribute attr) {
  auto array = tarn::dyn_cast<DenseArrayAttr>(attr);
  return array && array.getElementType() == getDenseArrayElementType<T>(attr.getContext());
}

namespace vexo::detail {
// The member templates are defined in this source file, so other files can link only against the
// types instantiated here. A further T needs a line here and a fitting case in
// getDenseArrayElementType.
template class DenseArrayAttrImpl<bool>;
template class DenseArrayAttrImpl<int8_t>;
template class DenseArrayAttrImpl<int16_t>;
template class DenseArrayAttrImpl<int32_t>;
template class DenseArrayAttrImpl<int64_t>;
template class DenseArrayAttrImpl<float>;
template class DenseArrayAttrImpl<double>;
} // namespace vexo::detail
