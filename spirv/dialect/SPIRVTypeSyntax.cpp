// The text form of the dialect's types: `SPIRVDialect::parseType` reads what
// follows `!spirv.` and `printType` writes it. Every parse failure leaves
// exactly one diagnostic, at the item that is wrong.
#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVParsingUtils.h"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/DialectImplementation.h"

#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"

#include <algorithm>
#include <optional>
#include <string>

using namespace vexo;
using namespace vexo::spirv;
using tarn::SMLoc;
using tarn::StringRef;

using MemberDecorationInfo = StructType::MemberDecorationInfo;
using StructDecorationInfo = StructType::StructDecorationInfo;

// The largest count the 32-bit parameters of arrays and cooperative
// matrices hold.
static constexpr int64_t kMaxCount = int64_t(UINT32_MAX);

// Reports the parts joined at `loc` and gives the null type.
template <typename... Parts> static Type failAt(DialectAsmParser &parser, SMLoc loc, const Parts &...parts) {
  // The diagnostic is a temporary and is reported at the end of this statement. Returning the null
  // type lets a reader write `return failAt(...)`, and its caller must then stop without a message
  // of its own.
  parser.emitError(loc).append(parts...);
  return Type();
}

//===----------------------------------------------------------------------===//
// Shared readers
//===----------------------------------------------------------------------===//

// A type that may be an element of a pointer, array, runtime array, image,
// cooperative matrix or tensor: a type of this dialect, a valid scalar, or
// a vector of 2 to 4 valid scalars.
static Type parseAndVerifyType(const SPIRVDialect &dialect, DialectAsmParser &parser) {
  // Remembered before parsing, so the checks below point at the start of the type and not at what
  // follows it.
  SMLoc loc = parser.getCurrentLocation();
  Type type;
  if (parser.parseType(type))
    return Type();
  // Types of this dialect are accepted as they are, whichever they are; what remains below are
  // types of other dialects. Comparing addresses is enough, as `dialect` is the very instance that
  // is parsing.
  if (&type.getDialect() == &dialect)
    return type;
  if (auto floatType = tarn::dyn_cast<FloatType>(type)) {
    if (ScalarType::isValid(floatType))
      return type;
    return failAt(parser, loc, "only 8/16/32/64-bit float type allowed but found ", type);
  }
  if (auto integerType = tarn::dyn_cast<IntegerType>(type)) {
    if (ScalarType::isValid(integerType))
      return type;
    return failAt(parser, loc, "only 1/8/16/32/64-bit integer type allowed but found ", type);
  }
  auto vector = tarn::dyn_cast<VectorType>(type);
  if (!vector)
    return failAt(parser, loc, "cannot use ", type, " to compose SPIR-V types");
  // The rank is checked before the count because the count covers all dimensions: vector<2x2xf32>
  // has 4 elements and would pass the length checks below.
  if (vector.getRank() != 1)
    return failAt(parser, loc, "only 1-D vector allowed but found ", vector);
  int64_t count = vector.getNumElements();
  if (count < 2)
    return failAt(parser, loc, "SPIR-V does not allow one-element vectors");
  if (count > 4)
    return failAt(parser, loc, "vector length has to be less than or equal to 4 but found ", count);
  // Reached only with 2 to 4 elements. This refuses, for instance, a vector of `index`, whose
  // length is fine but whose element type is no scalar of the dialect.
  if (!ScalarType::classof(vector.getElementType()))
    return failAt(parser, loc, "vector element type must be a SPIR-V scalar type but found ",
                  vector.getElementType());
  return type;
}

// A bare keyword of the enumeration EnumT; "unknown attribute: 'word'" at
// the word when it is none.
template <typename EnumT> static std::optional<EnumT> parseKeywordAs(DialectAsmParser &parser) {
  // An empty result always comes with a diagnostic, either from `parseKeyword` or from the lookup
  // below, so callers just give up.
  SMLoc loc = parser.getCurrentLocation();
  StringRef keyword;
  if (parser.parseKeyword(&keyword))
    return std::nullopt;
  std::optional<EnumT> value = symbolizeEnum<EnumT>(keyword);
  if (!value)
    parser.emitError(loc) << "unknown attribute: '" << keyword << "'";
  return value;
}

// `, stride = N` or nothing (stride 0).
static tarn::LogicalResult parseOptionalArrayStride(DialectAsmParser &parser, unsigned &stride) {
  // Set first, so the caller gets 0 when no comma follows. Once a comma is read the stride is
  // mandatory: there is no way back, and a missing `stride` keyword is an error.
  stride = 0;
  if (tarn::failed(parser.parseOptionalComma()))
    return tarn::success();
  if (parser.parseKeyword("stride") || parser.parseEqual())
    return tarn::failure();
  SMLoc loc = parser.getCurrentLocation();
  if (parser.parseInteger(stride))
    return tarn::failure();
  // Zero is the value that means "no stride" in the type and in the printer, so an explicit
  // `stride = 0` could not be told from an absent one.
  if (stride == 0)
    return parser.emitError(loc, "ArrayStride must be greater than zero");
  return tarn::success();
}

// The static counts before an element type, such as `4 x` or `16x8x`, read
// at `loc`: exactly `expected` of them, else `wrongCount` is reported there.
static tarn::ParseResult parseCounts(DialectAsmParser &parser, size_t expected, const char *wrongCount, SMLoc &loc,
                                     tarn::SmallVectorImpl<int64_t> &counts) {
  // Handed back through the reference so that the caller can report its own range errors at the
  // counts, after they have been consumed.
  loc = parser.getCurrentLocation();
  if (parser.parseDimensionList(counts, /*allowDynamic=*/false, /*withTrailingX=*/true))
    return tarn::failure();
  // The dimension list takes as many counts as it finds, possibly none. With `expected` 1, `4x`
  // passes, `16x8x` gives two and fails, and a text that begins with the element type gives zero
  // and fails.
  if (counts.size() != expected)
    return parser.emitError(loc, wrongCount);
  return tarn::success();
}

// `=` attribute, or the unit attribute when no `=` follows.
static tarn::ParseResult parseDecorationValue(DialectAsmParser &parser, Attribute &value) {
  // Counterpart of `printDecoration`, which writes a unit value as the bare decoration name.
  if (tarn::failed(parser.parseOptionalEqual())) {
    value = UnitAttr::get(parser.getContext());
    return tarn::success();
  }
  return parser.parseAttribute(value);
}

//===----------------------------------------------------------------------===//
// One reader per type keyword
//===----------------------------------------------------------------------===//

// ptr<element-type, storage-class>
static Type parsePointerType(const SPIRVDialect &dialect, DialectAsmParser &parser) {
  // The parser's methods convert to true on failure and have reported by then, so a plain `return
  // Type()` keeps it at one diagnostic.
  if (parser.parseLess())
    return Type();
  Type pointeeType = parseAndVerifyType(dialect, parser);
  if (!pointeeType)
    return Type();
  SMLoc loc = parser.getCurrentLocation();
  StringRef keyword;
  // The short-circuit matters: the keyword is read only after the comma was found, and `keyword`
  // is set once both have succeeded.
  if (parser.parseComma() || parser.parseKeyword(&keyword))
    return Type();
  std::optional<StorageClass> storageClass = symbolizeStorageClass(keyword);
  if (!storageClass)
    return failAt(parser, loc, "unknown storage class: ", keyword);
  if (parser.parseGreater())
    return Type();
  return PointerType::get(pointeeType, *storageClass);
}

// array<count x element-type (, stride = N)?>
static Type parseArrayType(const SPIRVDialect &dialect, DialectAsmParser &parser) {
  if (parser.parseLess())
    return Type();
  SMLoc countLoc;
  tarn::SmallVector<int64_t, 1> counts;
  if (parseCounts(parser, 1, "expected single integer for array element count", countLoc, counts))
    return Type();
  int64_t count = counts.front();
  // The count is checked before the element type is read, so a bad count is the error reported
  // even if the element type is wrong too.
  if (count == 0)
    return failAt(parser, countLoc, "expected array length greater than 0");
  // Guards the cast to unsigned below: 4294967295 still fits, while 4294967296 would become 0.
  if (count > kMaxCount)
    return failAt(parser, countLoc, "expected array length less than or equal to ", kMaxCount);
  Type elementType = parseAndVerifyType(dialect, parser);
  unsigned stride = 0;
  // The order is that of the text, and each step runs only if the one before it succeeded.
  // `stride` stays 0 when none is written.
  if (!elementType || tarn::failed(parseOptionalArrayStride(parser, stride)) || parser.parseGreater())
    return Type();
  return ArrayType::get(elementType, unsigned(count), stride);
}

// rtarray<element-type (, stride = N)?>
static Type parseRuntimeArrayType(const SPIRVDialect &dialect, DialectAsmParser &parser) {
  if (parser.parseLess())
    return Type();
  Type elementType = parseAndVerifyType(dialect, parser);
  unsigned stride = 0;
  // Same tail as in `parseArrayType`; with no count in front, the element type comes first.
  if (!elementType || tarn::failed(parseOptionalArrayStride(parser, stride)) || parser.parseGreater())
    return Type();
  return RuntimeArrayType::get(elementType, stride);
}

// image<element-type, dim, depth, arrayed, sampling, sampler-use, format>
static Type parseImageType(const SPIRVDialect &dialect, DialectAsmParser &parser) {
  if (parser.parseLess())
    return Type();
  Type elementType = parseAndVerifyType(dialect, parser);
  if (!elementType)
    return Type();
  // Reads a comma and then one keyword, with the enumeration deduced from the optional passed in.
  // False means that an error has been reported.
  auto next = [&]<typename EnumT>(std::optional<EnumT> &value) {
    if (parser.parseComma())
      return false;
    value = parseKeywordAs<EnumT>(parser);
    return value.has_value();
  };
  std::optional<Dim> dim;
  std::optional<ImageDepthInfo> depth;
  std::optional<ImageArrayedInfo> arrayed;
  std::optional<ImageSamplingInfo> sampling;
  std::optional<ImageSamplerUseInfo> samplerUse;
  std::optional<ImageFormat> format;
  // Evaluated left to right, so this chain is the field order of the syntax and must agree with
  // the order in which `printType` writes the fields. The first failure ends it, before a later
  // field can add a second diagnostic.
  if (!next(dim) || !next(depth) || !next(arrayed) || !next(sampling) || !next(samplerUse) || !next(format) ||
      parser.parseGreater())
    return Type();
  // Getting here means that all six optionals were filled, so they can be dereferenced.
  return ImageType::get(ImageTypeParameters(elementType, *dim, *depth, *arrayed, *sampling, *samplerUse, *format));
}

// sampled_image<image-type>
static Type parseSampledImageType(const SPIRVDialect &, DialectAsmParser &parser) {
  if (parser.parseLess())
    return Type();
  SMLoc loc = parser.getCurrentLocation();
  Type type;
  // Reads with the plain type parser instead of `parseAndVerifyType`: just one kind of type is
  // allowed, and a wrong one such as f32 should get the message about images.
  if (parser.parseType(type))
    return Type();
  auto image = tarn::dyn_cast<ImageType>(type);
  if (!image)
    return failAt(parser, loc, "sampled image must be composed using image type, got ", type);
  // The image is valid by itself and fails only as part of a sampled image, which is why the test
  // is here and not in `parseImageType`.
  if (image.getDim() == Dim::Buffer || image.getDim() == Dim::SubpassData)
    return failAt(parser, loc, "sampled image Dim must not be SubpassData or Buffer, got ",
                  stringifyDim(image.getDim()));
  if (parser.parseGreater())
    return Type();
  return SampledImageType::get(image);
}

// The keyword is the whole type, so nothing more is read. The unused dialect parameter is there to
// match `TypeReader`.
static Type parseSamplerType(const SPIRVDialect &, DialectAsmParser &parser) {
  return SamplerType::get(parser.getContext());
}

// Like the sampler, a type without parameters: no `<` may follow as part of it.
static Type parseNamedBarrierType(const SPIRVDialect &, DialectAsmParser &parser) {
  return NamedBarrierType::get(parser.getContext());
}

// coopmatrix<rows x columns x element-type, scope, use>
static Type parseCooperativeMatrixType(const SPIRVDialect &dialect, DialectAsmParser &parser) {
  if (parser.parseLess())
    return Type();
  SMLoc dimensionsLoc;
  tarn::SmallVector<int64_t, 2> dimensions;
  if (parseCounts(parser, 2, "expected row and column count", dimensionsLoc, dimensions))
    return Type();
  // Both counts are narrowed to 32 bits below, so larger ones are refused here instead of being
  // cut off.
  if (dimensions[0] > kMaxCount || dimensions[1] > kMaxCount)
    return failAt(parser, dimensionsLoc, "expected row and column count less than or equal to ", kMaxCount);
  Type elementType = parseAndVerifyType(dialect, parser);
  if (!elementType)
    return Type();
  Scope scope;
  CooperativeMatrixUseKHR use;
  // `scope` and `use` start uninitialised and are read only after this whole chain has succeeded.
  // Text order again: scope first, then use.
  if (parser.parseComma() || parseEnumKeywordAttr(scope, parser, "scope <id>") || parser.parseComma() ||
      parseEnumKeywordAttr(use, parser, "use <id>") || parser.parseGreater())
    return Type();
  return CooperativeMatrixType::get(elementType, uint32_t(dimensions[0]), uint32_t(dimensions[1]), scope, use);
}

// matrix<column-count x column-type>
static Type parseMatrixType(const SPIRVDialect &, DialectAsmParser &parser) {
  if (parser.parseLess())
    return Type();
  SMLoc countLoc;
  tarn::SmallVector<int64_t, 1> counts;
  if (parseCounts(parser, 1, "expected single unsigned integer for number of columns", countLoc, counts))
    return Type();
  int64_t columnCount = counts.front();
  // Covers 0 and 1 as well as counts beyond 4, so no separate limit is needed before the cast to
  // uint32_t.
  if (columnCount < 2 || columnCount > 4)
    return failAt(parser, countLoc, "matrix is expected to have 2, 3, or 4 columns");
  SMLoc typeLoc = parser.getCurrentLocation();
  Type columnType;
  if (parser.parseType(columnType))
    return Type();
  auto vector = tarn::dyn_cast<VectorType>(columnType);
  if (!vector)
    return failAt(parser, typeLoc, "matrix must be composed using vector type, got ", columnType);
  // As for element vectors, the rank goes first: vector<2x2xf32> counts 4 elements and would
  // otherwise pass as a column of four rows.
  if (vector.getRank() != 1)
    return failAt(parser, typeLoc, "only 1-D vector allowed but found ", vector);
  int64_t rows = vector.getNumElements();
  if (rows < 2 || rows > 4)
    return failAt(parser, typeLoc,
                  "matrix columns size has to be less than or equal to 4 and greater than or equal 2, but found ",
                  rows);
  // Integer columns stop here: vector<4xi32> has a valid size, but its elements are not floats.
  if (!tarn::isa<FloatType>(vector.getElementType()))
    return failAt(parser, typeLoc, "matrix columns' elements must be of Float type, got ", vector.getElementType());
  if (parser.parseGreater())
    return Type();
  return MatrixType::get(columnType, uint32_t(columnCount));
}

// arm.tensor<(* x | dimension x ...) element-type>; `?` is a dynamic extent.
static Type parseTensorArmType(const SPIRVDialect &dialect, DialectAsmParser &parser) {
  if (parser.parseLess())
    return Type();
  SMLoc loc = parser.getCurrentLocation();
  tarn::SmallVector<int64_t, 4> shape;
  // `*` leaves `shape` empty, and an empty shape is how the type records that it is unranked. The
  // `x` behind the star has to be consumed separately, while the dimension list below takes its
  // trailing `x` itself.
  if (tarn::succeeded(parser.parseOptionalStar())) {
    if (parser.parseXInDimensionList())
      return Type();
  } else {
    if (parser.parseDimensionList(shape, /*allowDynamic=*/true, /*withTrailingX=*/true))
      return Type();
    // Without this, a text with no dimensions would produce the same empty shape as `*` and
    // silently become an unranked tensor.
    if (shape.empty())
      return failAt(parser, loc, "arm.tensors do not support rank zero");
  }
  if (std::find(shape.begin(), shape.end(), 0) != shape.end())
    return failAt(parser, loc, "arm.tensors do not support zero dimensions");
  // Dynamic extents are stored as negative numbers. `?x?` and `2x3` each set one flag and pass,
  // `?x3` sets both and is refused, and an unranked shape sets neither.
  bool anyDynamic = std::any_of(shape.begin(), shape.end(), [](int64_t extent) { return extent < 0; });
  bool anyStatic = std::any_of(shape.begin(), shape.end(), [](int64_t extent) { return extent > 0; });
  if (anyDynamic && anyStatic)
    return failAt(parser, loc, "arm.tensor shape dimensions must be either fully dynamic or completed shaped");
  Type elementType = parseAndVerifyType(dialect, parser);
  if (!elementType || parser.parseGreater())
    return Type();
  return TensorArmType::get(shape, elementType);
}

//===----------------------------------------------------------------------===//
// Structs
//===----------------------------------------------------------------------===//

// What `[offset, decoration, ...]` of member `memberTypes.back()` adds, the
// `[` already read.
static tarn::ParseResult parseStructMemberDecorations(DialectAsmParser &parser, tarn::ArrayRef<Type> memberTypes,
                                                      tarn::SmallVectorImpl<uint32_t> &offsets,
                                                      tarn::SmallVectorImpl<MemberDecorationInfo> &decorations) {
  // The caller must already have appended the member's type, otherwise this subtracts from the
  // wrong size or from zero.
  uint32_t memberIndex = uint32_t(memberTypes.size() - 1);
  SMLoc offsetLoc = parser.getCurrentLocation();
  uint32_t offset = 0;
  // Three outcomes: no value means that no integer stands here and the list starts with a
  // decoration, a failed value is a broken integer, and success fills `offset`.
  tarn::OptionalParseResult offsetResult = parser.parseOptionalInteger(offset);
  if (offsetResult.has_value()) {
    if (tarn::failed(*offsetResult))
      return tarn::failure();
    // Offsets are given for all members or for none. If member 0 has none and member 1 has one,
    // the size is 0 while the index is 1, and the error is raised here.
    if (offsets.size() != memberIndex)
      return parser.emitError(offsetLoc, "offset specification must be given for all members");
    offsets.push_back(offset);
  }
  // Ends a list that holds just an offset, such as `[4]`. An empty `[]` is accepted too and adds
  // nothing.
  if (tarn::succeeded(parser.parseOptionalRSquare()))
    return tarn::success();
  // The comma separates an offset from the decorations. Without an offset the first decoration
  // follows the bracket directly.
  if (offsetResult.has_value() && parser.parseComma())
    return tarn::failure();
  auto parseDecoration = [&]() -> tarn::ParseResult {
    std::optional<Decoration> decoration = parseKeywordAs<Decoration>(parser);
    Attribute value;
    if (!decoration || parseDecorationValue(parser, value))
      return tarn::failure();
    // Decorations of all members share one flat list, so each entry carries its member's index.
    decorations.emplace_back(memberIndex, *decoration, value);
    return tarn::success();
  };
  if (parser.parseCommaSeparatedList(parseDecoration))
    return tarn::failure();
  return parser.parseRSquare();
}

// struct<(identifier,)? (member-list?) (, decoration)*>, or struct<identifier>
// for a reference to the identified struct whose definition encloses it.
// An identified struct reads its body inside a cyclic guard, so that its
// members may refer to it.
static Type parseStructType(const SPIRVDialect &, DialectAsmParser &parser) {
  if (parser.parseLess())
    return Type();
  VEXOContext *context = parser.getContext();
  // Errors about the struct as a whole are reported here, at the type's name, as they concern no
  // single token.
  SMLoc nameLoc = parser.getNameLoc();

  StructType identified;
  // Declared at function level on purpose: the struct must stay marked as being parsed until its
  // body is read and set. In a narrower scope the mark would be dropped before the members are
  // read.
  std::optional<AsmParser::CyclicParseReset> guard;
  SMLoc identifierLoc = parser.getCurrentLocation();
  std::string identifier;
  if (tarn::succeeded(parser.parseOptionalKeywordOrString(&identifier))) {
    if (identifier.empty())
      return failAt(parser, identifierLoc, "expected non-empty struct identifier");
    // Gives a handle before the body is known, which is what allows a member to point back to the
    // struct.
    identified = StructType::getIdentified(context, identifier);
    // Fails when this same struct is already being read further up the call chain, so failure is
    // not an error here but tells that we are inside its definition.
    tarn::FailureOr<AsmParser::CyclicParseReset> started = parser.tryStartCyclicParse(identified);
    bool insideOwnDefinition = tarn::failed(started);
    if (!insideOwnDefinition)
      guard.emplace(std::move(*started));
    // Just a name and `>`. Inside the struct's own body this is the back reference; anywhere else
    // no enclosing definition would supply the body.
    if (tarn::succeeded(parser.parseOptionalGreater())) {
      if (insideOwnDefinition)
        return identified;
      return failAt(parser, nameLoc, "recursive struct reference not nested in struct definition");
    }
    if (parser.parseComma())
      return Type();
    // A name followed by a comma starts a definition, and a struct cannot be defined again within
    // its own body.
    if (insideOwnDefinition)
      return failAt(parser, nameLoc, "identifier already used for an enclosing struct");
  }

  if (parser.parseLParen())
    return Type();
  tarn::SmallVector<Type, 4> memberTypes;
  tarn::SmallVector<uint32_t, 4> offsets;
  tarn::SmallVector<MemberDecorationInfo, 4> memberDecorations;
  // A `)` right after `(` means no members, and the loop, which expects at least one, is skipped.
  if (tarn::failed(parser.parseOptionalRParen())) {
    do {
      Type memberType;
      if (parser.parseType(memberType))
        return Type();
      if (!SPIRVType::classof(memberType))
        return failAt(parser, nameLoc, "member type must be a valid SPIR-V type");
      // Must come before the decorations are read, since `parseStructMemberDecorations` derives
      // the member's index from the size of this list.
      memberTypes.push_back(memberType);
      if (tarn::succeeded(parser.parseOptionalLSquare()) &&
          parseStructMemberDecorations(parser, memberTypes, offsets, memberDecorations))
        return Type();
    } while (tarn::succeeded(parser.parseOptionalComma()));
    // Catches the members the check at the offset itself cannot see, those at the end: with three
    // members and offsets on the first two, the sizes are 2 and 3.
    if (!offsets.empty() && offsets.size() != memberTypes.size())
      return failAt(parser, nameLoc, "offset specification must be given for all members");
    if (parser.parseRParen())
      return Type();
  }

  // Decorations of the whole struct; the printer writes them after `()`
  // too, so a memberless struct can carry them.
  tarn::SmallVector<StructDecorationInfo, 1> structDecorations;
  while (tarn::succeeded(parser.parseOptionalComma())) {
    std::optional<Decoration> decoration = parseKeywordAs<Decoration>(parser);
    Attribute value;
    if (!decoration || parseDecorationValue(parser, value))
      return Type();
    structDecorations.emplace_back(*decoration, value);
  }
  if (parser.parseGreater())
    return Type();

  // A literal struct has no name and is made from its contents in one go; the steps below concern
  // identified ones.
  if (!identified)
    return StructType::get(context, memberTypes, offsets, memberDecorations, structDecorations);
  // Tested before the body is set, so that a struct refused for containing itself does not keep
  // that body.
  if (identified.isHeldByValueIn(memberTypes))
    return failAt(parser, nameLoc, "identified struct '", identifier, "' contains itself other than through a pointer");
  // Structs are looked up by name in the context, so an earlier definition may have set a body
  // already. A conflict is reported and yields no type instead of replacing that body.
  if (tarn::failed(identified.trySetBody(memberTypes, offsets, memberDecorations, structDecorations)))
    return failAt(parser, nameLoc, "identified struct '", identifier, "' already has a different body");
  return identified;
}

//===----------------------------------------------------------------------===//
// Dispatch
//===----------------------------------------------------------------------===//

namespace {
using TypeReader = Type (*)(const SPIRVDialect &, DialectAsmParser &);
// A reader is called with the keyword already consumed and continues at the `<`, if its type has
// one.
struct TypeKeyword {
  tarn::StringLiteral keyword;
  TypeReader read;
};
// Words are compared whole, so the order of entries does not affect the result. A type added here
// also needs a branch in `printType`, or it can be read but not written.
constexpr TypeKeyword kTypeKeywords[] = {
    {"ptr", parsePointerType},
    {"array", parseArrayType},
    {"image", parseImageType},
    {"struct", parseStructType},
    {"matrix", parseMatrixType},
    {"rtarray", parseRuntimeArrayType},
    {"sampler", parseSamplerType},
    {"coopmatrix", parseCooperativeMatrixType},
    {"arm.tensor", parseTensorArmType},
    {"sampled_image", parseSampledImageType},
    {"named_barrier", parseNamedBarrierType},
};
} // namespace

Type SPIRVDialect::parseType(DialectAsmParser &parser) const {
  StringRef keyword;
  if (parser.parseKeyword(&keyword))
    return Type();
  for (const TypeKeyword &entry : kTypeKeywords)
    if (entry.keyword == keyword)
      return entry.read(*this, parser);
  // Reached only for a well-formed keyword that matches no entry; a missing keyword was reported
  // by `parseKeyword` above.
  return failAt(parser, parser.getNameLoc(), "unknown SPIR-V type: ", keyword);
}

//===----------------------------------------------------------------------===//
// Printing
//===----------------------------------------------------------------------===//

static void printArrayStride(unsigned stride, DialectAsmPrinter &printer) {
  // Zero stands for "no stride", which the reader also assumes when the part is absent.
  if (stride)
    printer << ", stride=" << stride;
}

// `Decoration` or `Decoration=value`, the value without its type.
static void printDecoration(Decoration decoration, Attribute value, DialectAsmPrinter &printer) {
  printer << stringifyDecoration(decoration);
  // A unit value adds no information, and the reader supplies it when no `=` follows.
  if (tarn::isa<UnitAttr>(value))
    return;
  printer << "=";
  printer.printAttributeWithoutType(value);
}

// Writes the type followed by an optional list, for example `f32 [4, NonWritable]`. The brackets
// are left out when there is neither an offset nor a decoration.
static void printStructMember(DialectAsmPrinter &printer, StructType type, unsigned index) {
  printer << type.getElementType(index);
  tarn::SmallVector<MemberDecorationInfo, 4> decorations;
  type.getMemberDecorations(index, decorations);
  if (!type.hasOffset() && decorations.empty())
    return;
  printer << " [";
  // Having offsets is a property of the whole struct, so once it holds, this member's offset
  // exists and may be dereferenced.
  if (type.hasOffset()) {
    printer << *type.getMemberOffset(index);
    if (!decorations.empty())
      printer << ", ";
  }
  for (size_t i = 0; i < decorations.size(); ++i) {
    if (i)
      printer << ", ";
    printDecoration(decorations[i].decoration, decorations[i].decorationValue, printer);
  }
  printer << "]";
}

// An identified struct is written whole once; inside its own text it is
// written as a reference, struct<Name>.
static void printStructType(StructType type, DialectAsmPrinter &printer) {
  printer << "struct<";
  std::optional<AsmPrinter::CyclicPrintReset> guard;
  if (type.isIdentified()) {
    // Written as a plain word where possible and quoted otherwise; `parseStructType` accepts both
    // forms.
    printer.printKeywordOrString(type.getIdentifier());
    // Fails when this struct is already being printed further up, which happens when a member
    // leads back to it. Closing after the name ends the recursion: a struct Node with a pointer to
    // itself has struct<Node> inside its own text.
    tarn::FailureOr<AsmPrinter::CyclicPrintReset> started = printer.tryStartCyclicPrint(type);
    if (tarn::failed(started)) {
      printer << ">";
      return;
    }
    // Moved to the outer variable so that the mark lasts while the members are printed.
    guard.emplace(std::move(*started));
    printer << ", ";
  }
  // The parentheses are written even without members, because the reader requires them after the
  // optional name.
  printer << "(";
  for (unsigned i = 0, e = type.getNumElements(); i < e; ++i) {
    if (i)
      printer << ", ";
    printStructMember(printer, type, i);
  }
  printer << ")";
  tarn::SmallVector<StructDecorationInfo, 1> decorations;
  type.getStructDecorations(decorations);
  for (const StructDecorationInfo &decoration : decorations) {
    printer << ", ";
    printDecoration(decoration.decoration, decoration.decorationValue, printer);
  }
  printer << ">";
}

// Dimensions joined by "x", "?" for a dynamic one, "*" for an empty shape.
static void printTensorShape(tarn::ArrayRef<int64_t> shape, DialectAsmPrinter &printer) {
  // No `x` follows the shape here; `printType` adds it before the element type. The shape {2, 3}
  // gives `2x3` and in the end `2x3xf32`, an empty one `*xf32`.
  if (shape.empty()) {
    printer << "*";
    return;
  }
  for (size_t i = 0; i < shape.size(); ++i) {
    if (i)
      printer << "x";
    if (shape[i] < 0)
      printer << "?";
    else
      printer << shape[i];
  }
}

// Writes the text without the `!spirv.` prefix. Each branch has to stay in step with the reader of
// the same keyword, in field order and separators, or printed types will not read back.
void SPIRVDialect::printType(Type type, DialectAsmPrinter &printer) const {
  if (auto array = tarn::dyn_cast<ArrayType>(type)) {
    printer << "array<" << array.getNumElements() << " x " << array.getElementType();
    printArrayStride(array.getArrayStride(), printer);
    printer << ">";
  } else if (auto matrix = tarn::dyn_cast<CooperativeMatrixType>(type)) {
    printer << "coopmatrix<" << matrix.getRows() << "x" << matrix.getColumns() << "x" << matrix.getElementType()
            << ", " << stringifyScope(matrix.getScope()) << ", " << stringifyCooperativeMatrixUseKHR(matrix.getUse())
            << ">";
  } else if (auto pointer = tarn::dyn_cast<PointerType>(type)) {
    printer << "ptr<" << pointer.getPointeeType() << ", " << stringifyStorageClass(pointer.getStorageClass()) << ">";
  } else if (auto runtimeArray = tarn::dyn_cast<RuntimeArrayType>(type)) {
    printer << "rtarray<" << runtimeArray.getElementType();
    printArrayStride(runtimeArray.getArrayStride(), printer);
    printer << ">";
  } else if (auto image = tarn::dyn_cast<ImageType>(type)) {
    // The six fields after the element type appear in the order in which `parseImageType` asks for
    // them.
    printer << "image<" << image.getElementType() << ", " << stringifyDim(image.getDim()) << ", "
            << stringifyImageDepthInfo(image.getDepthInfo()) << ", "
            << stringifyImageArrayedInfo(image.getArrayedInfo()) << ", "
            << stringifyImageSamplingInfo(image.getSamplingInfo()) << ", "
            << stringifyImageSamplerUseInfo(image.getSamplerUseInfo()) << ", "
            << stringifyImageFormat(image.getImageFormat()) << ">";
  } else if (auto sampledImage = tarn::dyn_cast<SampledImageType>(type)) {
    printer << "sampled_image<" << sampledImage.getImageType() << ">";
  } else if (tarn::isa<SamplerType>(type)) {
    printer << "sampler";
  } else if (tarn::isa<NamedBarrierType>(type)) {
    printer << "named_barrier";
  } else if (auto matrix = tarn::dyn_cast<MatrixType>(type)) {
    printer << "matrix<" << matrix.getNumColumns() << " x " << matrix.getColumnType() << ">";
  } else if (auto tensor = tarn::dyn_cast<TensorArmType>(type)) {
    printer << "arm.tensor<";
    // Two dynamic extents come out as `?x?`, which the reader turns back into negative extents.
    printTensorShape(tensor.getShape(), printer);
    printer << "x" << tensor.getElementType() << ">";
  } else if (auto structType = tarn::dyn_cast<StructType>(type)) {
    printStructType(structType, printer);
  }
}
