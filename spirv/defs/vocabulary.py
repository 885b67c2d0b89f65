"""The words of constraint descriptions and the test that each stands for.

A constraint checker's description is the text of its message, and it is
also, read against the tables below, the definition of its test: a
definition writes `type_checker(N, "...")` or `attr_checker(N, "...")` with
the description exactly as the message shows it, and gets the numbered
constraint whose test is composed from the words. A word that is not in the
vocabulary is an error of the definition, so a description can never say
one thing while its checker tests another.

Type descriptions are alternatives joined by " or ", tried left to right.
A container phrase carries its own " or "-list of element words between
"of" and "values":
    [fixed-length ]vector of E values of length L[ of ranks 1]
    Cooperative Matrix of E values
    Matrix of E values
    1D/2D/... tensorArm of E values
    rank 1 tensorArm of length N of E values   (one dimension, exactly N)
    Struct with any combination of T values   (two members, each a T)
"variadic of " in front of a description names the checker of a variadic
group; its test is that of the rest of the description.

Attribute descriptions are single wordings, or alternatives of them joined
by " or " (tried left to right, over any attribute); an integer attribute
may carry value clauses ("whose value is positive and whose value is a
power of two > 0").
"""

import re

from qyt.ops import (AttrConstraint, QytError, TypeConstraint, any_attr, any_of, array_attr_of, bool_attr,
                     bool_type, dictionary_array_attr, enum_attr_from, flat_symbol_ref_attr, float_type,
                     i32_array_attr, inline_constraint, integer, signless_integer, signless_integer_attr, string_attr, type_attr,
                     type_class, variadic_of, vector_of)

import SPIRVEnums

SPIRV = "::vexo::spirv::"

# --- type words ----------------------------------------------------------------


def _word(description, predicate):
    return TypeConstraint(None, description, predicate)


def _signless_or_unsigned(*widths):
    """For each width, the signless then the unsigned integer; signed ones fail."""
    tests = " || ".join(f"$_self.isSignlessInteger({w}) || $_self.isUnsignedInteger({w})" for w in widths)
    return _word("/".join(str(w) for w in widths) + "-bit signless/unsigned integer", f"({tests})")


def _spirv_class(description, cls):
    return type_class(description, SPIRV + cls)


_TYPE_WORDS = [
    integer(8, 16, 32, 64),
    integer(8, 16, 32),
    integer(8, 16),
    integer(16, 32),
    integer(32, 64),
    integer(32),
    _signless_or_unsigned(8, 16, 32, 64),
    _signless_or_unsigned(32),
    bool_type(),
    signless_integer(8),
    signless_integer(16),
    signless_integer(32),
    float_type(16, 32, 64),
    float_type(16, 32),
    _word("Float16", "$_self.isF16()"),
    _word("Float32", "$_self.isF32()"),
    type_class("BFloat16", "::vexo::BFloat16Type"),
    type_class("Float8E4M3", "::vexo::Float8E4M3FNType"),
    type_class("Float8E5M2", "::vexo::Float8E5M2Type"),
    type_class("void", "::vexo::NoneType"),
    _word("any non-token type", "!::tarn::isa<::vexo::TokenType>($_self)"),
    _spirv_class("any SPIR-V pointer type", "PointerType"),
    _spirv_class("any SPIR-V array type", "ArrayType"),
    _spirv_class("any SPIR-V runtime array type", "RuntimeArrayType"),
    _spirv_class("any SPIR-V struct type", "StructType"),
    _spirv_class("any SPIR-V cooperative matrix type", "CooperativeMatrixType"),
    _spirv_class("any SPIR-V matrix type", "MatrixType"),
    _spirv_class("any SPIR-V sampled image type", "SampledImageType"),
    _spirv_class("any SPIR-V sampler type", "SamplerType"),
    _spirv_class("any SPIR-V image type", "ImageType"),
    _spirv_class("any SPIR-V tensorArm type", "TensorArmType"),
    _spirv_class("any SPIR-V named barrier type", "NamedBarrierType"),
]

# Each wording once, with its test.
TYPE_WORDS = {word.description: word for word in _TYPE_WORDS}
assert len(TYPE_WORDS) == len(_TYPE_WORDS), "a type wording is listed twice"


# --- type containers -------------------------------------------------------------


def _element_test(element, body_before):
    """A lambda over `type` that runs `body_before` (statements that end with
    `elementType` set or an early `return false`) and then tests the element."""
    body = "; ".join(body_before + [f"return {element.test('elementType')}"])
    return f"([](::vexo::Type type) {{ {body}; }})($_self)"


def _cooperative_matrix_of(element):
    test = _element_test(element, [
        f"auto matrix = ::tarn::dyn_cast<{SPIRV}CooperativeMatrixType>(type)",
        "if (!matrix) return false",
        "::vexo::Type elementType = matrix.getElementType()"])
    return TypeConstraint(None, f"Cooperative Matrix of {element.description} values", test)


def _matrix_of(element):
    test = _element_test(element, [
        f"auto matrix = ::tarn::dyn_cast<{SPIRV}MatrixType>(type)",
        "if (!matrix) return false",
        "::vexo::Type elementType = matrix.getElementType()"])
    return TypeConstraint(None, f"Matrix of {element.description} values", test)


def _tensor_arm_of(element, ranks):
    rank_test = " || ".join(f"rank == {r}" for r in ranks)
    test = _element_test(element, [
        f"auto tensor = ::tarn::dyn_cast<{SPIRV}TensorArmType>(type)",
        "if (!tensor || !tensor.hasRank()) return false",
        "size_t rank = tensor.getShape().size()",
        f"if (!({rank_test})) return false",
        "::vexo::Type elementType = tensor.getElementType()"])
    prefix = "/".join(f"{r}D" for r in ranks)
    return TypeConstraint(None, f"{prefix} tensorArm of {element.description} values", test)


def _tensor_arm_of_length(element, length):
    """A ranked tensorArm of rank 1 whose one dimension is exactly `length`
    (a dynamic dimension is no length); any other type fails."""
    test = _element_test(element, [
        f"auto tensor = ::tarn::dyn_cast<{SPIRV}TensorArmType>(type)",
        "if (!tensor || !tensor.hasRank()) return false",
        f"if (tensor.getShape().size() != 1 || tensor.getShape()[0] != {length}) return false",
        "::vexo::Type elementType = tensor.getElementType()"])
    return TypeConstraint(None, f"rank 1 tensorArm of length {length} of {element.description} values", test)


def _struct_of_pair(member):
    """The result of the Fourier transforms: a SPIR-V struct of exactly two
    members, each passing `member`; offsets and decorations are not read."""
    test = member.test("memberType")
    body = "; ".join([
        f"auto structType = ::tarn::dyn_cast<{SPIRV}StructType>(type)",
        "if (!structType || structType.getNumElements() != 2) return false",
        "for (unsigned i = 0; i != 2; ++i) { ::vexo::Type memberType = structType.getElementType(i); "
        f"if (!({test})) return false; }}",
        "return true"])
    return TypeConstraint(None, f"Struct with any combination of {member.description} values",
                          f"([](::vexo::Type type) {{ {body}; }})($_self)")


_CONTAINER_START = re.compile(r"(fixed-length vector of |vector of |Cooperative Matrix of |Matrix of "
                              r"|[1-6]D(/[1-6]D)* tensorArm of |rank 1 tensorArm of length \d+ of "
                              r"|Struct with any combination of )")
_CONTAINER_END = re.compile(r".* values( of length \d+(/\d+)*( of ranks 1)?)?")
_VECTOR = re.compile(r"(?P<fixed>fixed-length )?vector of (?P<elements>.+) values of length "
                     r"(?P<lengths>\d+(/\d+)*)(?P<rank_one> of ranks 1)?")
_COOPERATIVE_MATRIX = re.compile(r"Cooperative Matrix of (?P<elements>.+) values")
_MATRIX = re.compile(r"Matrix of (?P<elements>.+) values")
_TENSOR_ARM = re.compile(r"(?P<ranks>[1-6]D(/[1-6]D)*) tensorArm of (?P<elements>.+) values")
_TENSOR_ARM_OF_LENGTH = re.compile(r"rank 1 tensorArm of length (?P<length>\d+) of (?P<elements>.+) values")
_STRUCT_OF_PAIR = re.compile(r"Struct with any combination of (?P<member>.+ values) values")


def _word_of(text, description):
    word = TYPE_WORDS.get(text)
    if word is None:
        raise QytError(f"type description '{description}': '{text}' is not a word of the vocabulary")
    return word


def _alternatives(words):
    return words[0] if len(words) == 1 else any_of(*words)


def _elements(text, description):
    return _alternatives([_word_of(piece, description) for piece in text.split(" or ")])


def _container(phrase, description):
    match = _VECTOR.fullmatch(phrase)
    if match:
        lengths = [int(n) for n in match["lengths"].split("/")]
        return vector_of(_elements(match["elements"], description), lengths,
                         fixed_length=bool(match["fixed"]), rank_one=bool(match["rank_one"]))
    match = _COOPERATIVE_MATRIX.fullmatch(phrase)
    if match:
        return _cooperative_matrix_of(_elements(match["elements"], description))
    match = _MATRIX.fullmatch(phrase)
    if match:
        return _matrix_of(_elements(match["elements"], description))
    match = _TENSOR_ARM_OF_LENGTH.fullmatch(phrase)
    if match:
        return _tensor_arm_of_length(_elements(match["elements"], description), int(match["length"]))
    match = _STRUCT_OF_PAIR.fullmatch(phrase)
    if match:
        return _struct_of_pair(read_type_description(match["member"]))
    match = _TENSOR_ARM.fullmatch(phrase)
    if match:
        ranks = [int(r[:-1]) for r in match["ranks"].split("/")]
        return _tensor_arm_of(_elements(match["elements"], description), ranks)
    match = _TENSOR_ARM_OF_LENGTH.fullmatch(phrase)
    if match:
        return _tensor_arm_of_length(_elements(match["elements"], description), int(match["length"]))
    raise QytError(f"type description '{description}': '{phrase}' is no container phrase of the vocabulary")


def read_type_description(description):
    """The unnumbered constraint whose test the description's words give."""
    if description.startswith("variadic of "):
        return variadic_of(read_type_description(description[len("variadic of "):]))
    pieces = description.split(" or ")
    alternatives = []
    i = 0
    while i < len(pieces):
        if not _CONTAINER_START.match(pieces[i]):
            alternatives.append(_word_of(pieces[i], description))
            i += 1
            continue
        end = i
        while not _CONTAINER_END.fullmatch(pieces[end]):
            end += 1
            if end == len(pieces):
                raise QytError(f"type description '{description}': '{pieces[i]}' opens a container "
                               "phrase that no ' values' closes")
        alternatives.append(_container(" or ".join(pieces[i:end + 1]), description))
        i = end + 1
    constraint = _alternatives(alternatives)
    if constraint.description != description:
        raise QytError(f"type description '{description}' reads back as '{constraint.description}'")
    return constraint


def type_checker(number, description):
    """The type constraint checked by checker `number`, described (and tested) by `description`."""
    return read_type_description(description).numbered(number)


# --- attribute words ---------------------------------------------------------------


def _float_attr(width, description, test):
    return AttrConstraint(None, description, "::vexo::FloatAttr", extra=f"$_self.getType().{test}()",
                          value_type="::tarn::APFloat", get_value="{0}.getValue()",
                          make_value=f"::vexo::FloatAttr::get(::vexo::Float{width}Type::get({{ctx}}), {{0}})")


def _symbol_ref_attr():
    return AttrConstraint(None, "symbol reference attribute", "::vexo::SymbolRefAttr",
                          parse_type="::vexo::NoneType::get(parser.getContext())")


_ATTR_WORDS = [
    flat_symbol_ref_attr(),
    _symbol_ref_attr(),
    array_attr_of("symbol ref array attribute", "::tarn::isa<::vexo::SymbolRefAttr>(element)"),
    dictionary_array_attr(),
    i32_array_attr(),
    string_attr(),
    bool_attr(),
    _float_attr(16, "16-bit float attribute", "isF16"),
    _float_attr(32, "32-bit float attribute", "isF32"),
    AttrConstraint(None, "16-bit bfloat attribute", "::vexo::FloatAttr", extra="$_self.getType().isBF16()"),
    type_attr(),
    type_attr("type attribute of function type", "::vexo::FunctionType"),
    type_attr("type attribute of graph type", "::vexo::GraphType"),
    type_attr("type attribute of any SPIR-V cooperative matrix type", SPIRV + "CooperativeMatrixType"),
    any_attr("version-capability-extension attribute", SPIRV + "VerCapExtAttr"),
    any_attr("TypedAttr instance", "::vexo::TypedAttr"),
    any_attr("i32 dense array attribute", "::vexo::DenseI32ArrayAttr"),
    any_attr("integer elements attribute", "::vexo::DenseIntElementsAttr"),
    # The linkage attribute's constraint has no words of its own.
    any_attr("", SPIRV + "LinkageAttributesAttr"),
]

ATTR_WORDS = {word.description: word for word in _ATTR_WORDS}
assert len(ATTR_WORDS) == len(_ATTR_WORDS), "an attribute wording is listed twice"

# Enum attribute constraints that name their enumeration in words rather
# than as "valid SPIR-V " and the enumeration's name.
WORDED_ENUMS = {
    "Tosa Ext NaN Propoagation Mode Type": "TosaExtNaNPropagationModeType",
    "Tosa Ext Acculumator Type": "TosaExtAccType",
    "Tosa Ext Rounding Mode Type": "TosaExtRoundingModeType",
    "Tosa Ext Resize Mode Type": "TosaExtResizeModeType",
    "Swap direction of a GroupNonUniformQuadSwap": "QuadSwapDirection",
    "valid SPIR-V Cooperative Matrix Layout (KHR)": "CooperativeMatrixLayoutKHR",
    "valid SPIR-V Cooperative Matrix Operands (KHR)": "CooperativeMatrixOperandsKHR",
}

# The value clauses of an integer attribute, over the value as an APInt of
# the attribute's width (read as a signed number where the clause says so).
_VALUE_CLAUSES = [
    (re.compile(r"whose value is positive"), lambda m: "$_self.getValue().getSExtValue() > 0"),
    (re.compile(r"whose value is a power of two > 0"), lambda m: "$_self.getValue().isPowerOf2()"),
    (re.compile(r"whose value is non-negative"), lambda m: "!$_self.getValue().isNegative()"),
    (re.compile(r"whose maximum value is (-?\d+)"),
     lambda m: f"$_self.getValue().getSExtValue() <= {int(m[1])}"),
]
_CLAUSE_JOINER = re.compile(r" (and )?")
_SIGNLESS_INTEGER_ATTR = re.compile(r"(?P<width>\d+)-bit signless integer attribute(?P<clauses>.*)")
_VALID_ENUM = re.compile(r"valid SPIR-V (?P<enum>\w+)")
_TENSOR_ARM_ELEMENTS = re.compile(r"32-bit signless int elements attribute of shape \[(?P<extent>\d+)\] Attr with "
                                  r"type = spirv::TensorArmType(?: all values must be >= (?P<minimum>-?\d+))?")


def _value_clauses(text, description):
    tests = []
    rest = text
    while rest:
        joiner = _CLAUSE_JOINER.match(rest)
        if not joiner or (tests == [] and joiner[1]):
            raise QytError(f"attribute description '{description}': cannot read '{rest}'")
        rest = rest[joiner.end():]
        for pattern, test in _VALUE_CLAUSES:
            match = pattern.match(rest)
            if match:
                tests.append(test(match))
                rest = rest[match.end():]
                break
        else:
            raise QytError(f"attribute description '{description}': '{rest}' is no value clause of the vocabulary")
    return tests


def _enum_attr(enum_name, description):
    enum = getattr(SPIRVEnums, enum_name, None)
    if enum is None:
        raise QytError(f"attribute description '{description}': '{enum_name}' is no enumeration")
    return enum_attr_from(enum, f"{SPIRV}{enum_name}Attr", description)


def _tensor_arm_elements(match, description):
    tests = ["$_self.getElementType().isSignlessInteger(32)",
             f"::tarn::isa<{SPIRV}TensorArmType>($_self.getType())",
             f"$_self.getType().getShape().size() == 1 && $_self.getType().getShape()[0] == {int(match['extent'])}"]
    if match["minimum"] is not None:
        minimum = int(match["minimum"])
        tests.append("([](::vexo::DenseIntElementsAttr elements) { for (int64_t i = 0, e = elements.getNumElements(); "
                     f"i != e; ++i) if (elements.getElementAPInt(i).getSExtValue() < {minimum}) return false; "
                     "return true; })($_self)")
    extra = " && ".join(f"({t})" for t in tests)
    return AttrConstraint(None, description, "::vexo::DenseIntElementsAttr", extra=extra)


def _attr_alternatives(description):
    """Wordings joined by " or ", tried left to right; any attribute is
    stored, and the alternatives narrow it."""
    pieces = [read_attr_description(piece) for piece in description.split(" or ")]
    extra = " || ".join(piece.test("$_self") for piece in pieces)
    return AttrConstraint(None, description, "::vexo::Attribute", extra=f"({extra})")


def read_attr_description(description):
    """The unnumbered attribute constraint whose test the description's words give."""
    if description in ATTR_WORDS:
        return ATTR_WORDS[description]
    if description in WORDED_ENUMS:
        return _enum_attr(WORDED_ENUMS[description], description)
    if " or " in description:
        return _attr_alternatives(description)
    match = _VALID_ENUM.fullmatch(description)
    if match:
        return _enum_attr(match["enum"], description)
    match = _SIGNLESS_INTEGER_ATTR.fullmatch(description)
    if match:
        width = int(match["width"])
        tests = _value_clauses(match["clauses"], description)
        extra = " && ".join(f"({t})" for t in tests) if tests else None
        return signless_integer_attr(width, extra=extra, description=description)
    match = _TENSOR_ARM_ELEMENTS.fullmatch(description)
    if match:
        return _tensor_arm_elements(match, description)
    raise QytError(f"attribute description '{description}' is not a wording of the vocabulary")


def attr_checker(number, description):
    """The attribute constraint checked by checker `number`, described (and tested) by `description`."""
    return read_attr_description(description).numbered(number)


def inline_type_constraint(description):
    """The type constraint described (and tested) by `description`, tested in
    the invariant check of the one operation that uses it, without a checker."""
    return inline_constraint(read_type_description(description))
