"""Type, attribute and region constraints of operation definitions.

A constraint is defined once, with its checker number and its description,
and every operation that uses it refers to the same object. The generator
turns each constraint that a subsystem uses into one checker function named
after its number; the description is the text of the checker's message.

Predicates are C++ expressions in which `$_self` stands for the value
tested: a `::vexo::Type` for type constraints, the attribute already cast to
the constraint's storage class for the extra test of attribute constraints. The combinators below build
the description and the predicate together, so the two cannot drift apart.
"""

from .errors import QytError
from .sites import definition_site


class TypeConstraint:
    """A predicate over a value's type with its fixed description."""

    def __init__(self, number, description, predicate, cpp_class=None, helpers=(), buildable=None):
        self.number = number
        # Where the checker number was given, for messages about a clash.
        self.site = definition_site() if number is not None else None
        self.description = description
        self.predicate = predicate
        # The C++ class that a value of this constraint always has (for
        # typed accessors and typed type parsing), or None for `::vexo::Type`.
        self.cpp_class = cpp_class
        # Extra C++ functions the predicate calls, emitted before the checker.
        self.helpers = tuple(helpers)
        # A C++ expression that makes the one type this constraint accepts,
        # with `$_ctx` for the context, or None. A declarative format need
        # not write a buildable type.
        self.buildable = buildable
        # True for a constraint that one operation tests in its own invariant
        # check, with the checkers' message but without a checker function.
        self.inline = False

    def build(self, ctx):
        return self.buildable.replace("$_ctx", ctx)

    def test(self, expr):
        """The predicate applied to the C++ expression `expr`."""
        return self.predicate.replace("$_self", expr)

    def checker_name(self, prefix):
        if self.inline:
            raise QytError(f"type constraint '{self.description}' is tested inline and has no checker")
        if self.number is None:
            raise QytError(f"type constraint '{self.description}' has no checker number")
        return f"__vexo_qyt_local_type_constraint_{prefix}{self.number}"

    def numbered(self, number):
        """The same test and text under a checker number of its own."""
        return TypeConstraint(number, self.description, self.predicate, self.cpp_class, self.helpers, self.buildable)

    def __repr__(self):
        return f"TypeConstraint({self.number}, {self.description!r})"


class AttrConstraint:
    """A predicate over an inherent attribute with its fixed description.

    `storage` is the attribute class held in the properties struct; the
    storage-kind test of the property conversion is a `dyn_cast` to it.
    `extra` is the part of the test beyond the storage kind (None when the
    storage kind is the whole test); only constraints with an extra test are
    repeated by the adaptor's `verify`.
    """

    def __init__(self, number, description, storage, extra=None, value_type=None,
                 get_value=None, make_value=None, enum=None, bit_enum=False,
                 parse_type=None, custom_syntax=False, availability=(), checked=True):
        self.number = number
        self.site = definition_site() if number is not None else None
        self.description = description
        self.storage = storage
        self.extra = extra
        # Value form: the C++ type a getter returns and a setter takes, how
        # to read it from the handle ({0}) and how to make a handle from a
        # value ({0}) in a context ({ctx}). None when the handle is the value.
        self.value_type = value_type
        self.get_value = get_value
        self.make_value = make_value
        # For enum attributes: the C++ enum type, and whether it is a bit enum.
        self.enum = enum
        self.bit_enum = bit_enum
        # In a declarative format: the type handed to the attribute parser
        # (a C++ expression over `parser`, or None for none), and whether the
        # attribute has a stripped syntax of its own (enum attributes).
        self.parse_type = parse_type
        self.custom_syntax = custom_syntax
        # For enum attributes: the kinds of availability that the values of
        # the enumeration have ("capabilities", "extensions", "min_version");
        # a required attribute merges these into the operation's answers.
        self.availability = tuple(availability)
        # False for an attribute without a constraint of its own: no checker
        # exists for it and nothing but its presence is verified.
        self.checked = checked

    @property
    def has_value_form(self):
        return self.value_type is not None

    @property
    def narrower_than_storage(self):
        return self.extra is not None

    def test(self, expr):
        """The whole test applied to the `::vexo::Attribute` expression `expr`."""
        test = f"::tarn::isa<{self.storage}>({expr})"
        if self.extra is None:
            return test
        extra = self.extra.replace("$_self", f"::tarn::cast<{self.storage}>({expr})")
        return f"({test} && {extra})"

    def extra_test(self, expr):
        """The extra test applied to an expression already of the storage class."""
        return self.extra.replace("$_self", expr)

    def checker_name(self, prefix):
        if self.number is None:
            raise QytError(f"attribute constraint '{self.description}' has no checker number")
        return f"__vexo_qyt_local_attr_constraint_{prefix}{self.number}"

    def numbered(self, number):
        copy = AttrConstraint.__new__(AttrConstraint)
        copy.__dict__.update(self.__dict__)
        copy.number = number
        copy.site = definition_site()
        return copy

    def __repr__(self):
        return f"AttrConstraint({self.number}, {self.description!r})"


class RegionConstraint:
    """A test of one region, reported as "region #N ('name') failed to verify constraint: ..."."""

    def __init__(self, description, predicate):
        self.description = description
        # A C++ expression over a `::vexo::Region &` written `$_self`.
        self.predicate = predicate


def sized_region(blocks):
    return RegionConstraint(f"region with {blocks} blocks", f"$_self.size() == {blocks}u")


# ---------------------------------------------------------------------------
# Type constraint combinators. Each returns an unnumbered constraint; a
# definition file gives it its number with `.numbered(N)` or `type_constraint`.


def type_constraint(number, base):
    return base.numbered(number)


def type_class(description, cpp_class):
    """A test of the type's class only (its identity, never its parameters)."""
    return TypeConstraint(None, description, f"::tarn::isa<{cpp_class}>($_self)", cpp_class)


def any_type(description="any type"):
    return TypeConstraint(None, description, "((void)$_self, true)")


def _widths(widths):
    return "/".join(str(w) for w in widths)


def _integer_test(widths, signless=False):
    """An integer type of one of `widths` (of any signedness, or signless
    only): the kind is tested once and the width read in place, so that the
    alternatives are compares (which the compiler folds into a bit test)
    rather than a call each."""
    width_test = " || ".join(f"width == {w}" for w in widths)
    checks = ["auto integer = ::tarn::dyn_cast<::vexo::IntegerType>(type)", "if (!integer) return false"]
    if signless:
        checks.append("if (!integer.isSignless()) return false")
    checks += ["unsigned width = integer.getWidth()", f"return {width_test}"]
    return f"([](::vexo::Type type) {{ {'; '.join(checks)}; }})($_self)"


def integer(*widths):
    """"8/16/32/64-bit integer": any signedness."""
    return TypeConstraint(None, f"{_widths(widths)}-bit integer", _integer_test(widths))


def signless_integer(width, description=None):
    return TypeConstraint(None, description or f"Int{width}", _integer_test([width], signless=True),
                          buildable=f"::vexo::IntegerType::get($_ctx, {width})")


def bool_type():
    return TypeConstraint(None, "bool", _integer_test([1], signless=True),
                          buildable="::vexo::IntegerType::get($_ctx, 1)")


_FLOAT_CLASSES = {16: "::vexo::Float16Type", 32: "::vexo::Float32Type", 64: "::vexo::Float64Type"}


def float_type(*widths):
    # One look at the type's class for all the alternatives.
    classes = ", ".join(_FLOAT_CLASSES[w] for w in widths)
    return TypeConstraint(None, f"{_widths(widths)}-bit float", f"::tarn::isa<{classes}>($_self)")


def any_of(*alternatives):
    """Alternatives joined by " or ", tried left to right."""
    if not alternatives:
        raise QytError("any_of needs at least one alternative")
    description = " or ".join(a.description for a in alternatives)
    predicate = "(" + " || ".join(f"({a.predicate})" for a in alternatives) + ")"
    helpers = tuple(h for a in alternatives for h in a.helpers)
    classes = {a.cpp_class for a in alternatives}
    cpp_class = classes.pop() if len(classes) == 1 else None
    return TypeConstraint(None, description, predicate, cpp_class, helpers)


def vector_of(element, lengths, fixed_length=True, rank_one=True):
    """"[fixed-length ]vector of E values of length L[ of ranks 1]"."""
    prefix = "fixed-length vector of " if fixed_length else "vector of "
    description = f"{prefix}{element.description} values of length {_widths(lengths)}"
    if rank_one:
        description += " of ranks 1"
    element_test = element.test("elementType")
    count_test = " || ".join(f"vector.getNumElements() == {n}" for n in lengths)
    checks = ["auto vector = ::tarn::dyn_cast<::vexo::VectorType>(type)", "if (!vector) return false"]
    if rank_one:
        checks.append("if (vector.getRank() != 1) return false")
    else:
        checks.append("if (vector.getRank() == 0) return false")
    if fixed_length:
        checks.append("if (!::tarn::isa<::vexo::FixedVectorType>(vector)) return false")
    checks.append("::vexo::Type elementType = vector.getElementType()")
    checks.append(f"if (!({element_test})) return false")
    checks.append(f"return {count_test}")
    body = "; ".join(checks)
    predicate = f"([](::vexo::Type type) {{ {body}; }})($_self)"
    return TypeConstraint(None, description, predicate, None, element.helpers)


def inline_constraint(constraint):
    """`constraint` tested where it is used, in the invariant check of the
    operation, with the message of a checker but no checker function."""
    if not isinstance(constraint, TypeConstraint):
        raise QytError(f"inline_constraint: {constraint!r} is no type constraint")
    copy = TypeConstraint(None, constraint.description, constraint.predicate, constraint.cpp_class,
                          constraint.helpers, constraint.buildable)
    copy.inline = True
    return copy


def variadic_of(element, number=None):
    """The checker of a variadic group: "variadic of " and the element's test."""
    return TypeConstraint(number, "variadic of " + element.description, element.predicate,
                          element.cpp_class, element.helpers)


# ---------------------------------------------------------------------------
# Attribute constraint combinators.


def attr_constraint(number, base):
    return base.numbered(number)


def string_attr():
    return AttrConstraint(None, "string attribute", "::vexo::StringAttr",
                          value_type="::tarn::StringRef", get_value="{0}.getValue()",
                          make_value="::vexo::StringAttr::get({ctx}, {0})")


def flat_symbol_ref_attr():
    return AttrConstraint(None, "flat symbol reference attribute", "::vexo::FlatSymbolRefAttr",
                          value_type="::tarn::StringRef", get_value="{0}.getValue()",
                          make_value="::vexo::SymbolRefAttr::get({ctx}, {0})",
                          parse_type="::vexo::NoneType::get(parser.getContext())")


def type_attr(description="any type attribute", type_class=None):
    """A type attribute; with `type_class` the held type must be of that class."""
    value_type = type_class or "::vexo::Type"
    get_value = f"::tarn::cast<{type_class}>({{0}}.getValue())" if type_class else "{0}.getValue()"
    extra = f"::tarn::isa<{type_class}>($_self.getValue())" if type_class else None
    return AttrConstraint(None, description, "::vexo::TypeAttr", extra=extra,
                          value_type=value_type, get_value=get_value,
                          make_value="::vexo::TypeAttr::get({0})")


def array_attr_of(description, element_test):
    """An array whose every element is non-null and passes `element_test` (over `element`)."""
    extra = ("::tarn::all_of($_self.getValue(), [](::vexo::Attribute element) "
             f"{{ return element && ({element_test}); }})")
    return AttrConstraint(None, description, "::vexo::ArrayAttr", extra=extra)


def i32_array_attr():
    return array_attr_of(
        "32-bit integer array attribute",
        "::tarn::isa<::vexo::IntegerAttr>(element) && "
        "::tarn::cast<::vexo::IntegerAttr>(element).getType().isSignlessInteger(32)")


def dictionary_array_attr():
    return array_attr_of("Array of dictionary attributes", "::tarn::isa<::vexo::DictionaryAttr>(element)")


def signless_integer_attr(width, extra=None, description=None):
    test = f"$_self.getType().isSignlessInteger({width})"
    if extra:
        test = f"{test} && ({extra})"
    return AttrConstraint(None, description or f"{width}-bit signless integer attribute",
                          "::vexo::IntegerAttr", extra=test,
                          parse_type=f"parser.getBuilder().getIntegerType({width})")


def bool_attr():
    return AttrConstraint(None, "bool attribute", "::vexo::BoolAttr")


def enum_attr(description, attr_class, enum, bit_enum=False, availability=()):
    """An attribute of an enum attribute class; any value it can hold passes.

    `availability` names the kinds of availability the enumeration's values
    have ("capabilities", "extensions", "min_version")."""
    return AttrConstraint(None, description, attr_class, value_type=enum, enum=enum, bit_enum=bit_enum,
                          get_value="{0}.getValue()", make_value=f"{attr_class}::get({{ctx}}, {{0}})",
                          custom_syntax=True, availability=availability)


def unconstrained_attr(storage="::vexo::Attribute"):
    """Any attribute of the storage class, with no checker: what values the
    attribute may hold is left to the operation's hand-written verifier."""
    return AttrConstraint(None, "", storage, checked=False)


def any_attr(description, storage):
    """A plain storage-class test with a description of its own."""
    return AttrConstraint(None, description, storage)


def enum_attr_from(enum, attr_class, description):
    """The enum attribute constraint of an enumeration of the enum back end:
    its C++ type, whether it is a bit set and which kinds of availability its
    values have all come from the enumeration's own definition."""
    namespace = enum.owner.namespace
    kinds = tuple(kind for kind in ("capabilities", "extensions", "min_version") if enum.requirements.get(kind))
    return enum_attr(description, attr_class, f"::{namespace}::{enum.name}", bit_enum=enum.is_bit,
                     availability=kinds)
