"""The model of an operation definition: what one `Op(...)` record holds.

An operation lists its arguments (operand groups and inherent attributes
together) in declaration order, then its results, regions and successors.
Two orders matter to the generated code:
- declaration order: the order of `args` (typed builder parameters,
  attribute checks, enum merges of availability, parsed-property reads);
- name order: the inherent attribute names sorted by their bytes (the
  attribute-name table, the properties struct, presence checks, property
  conversion and bytecode).
"""

import re

from . import shared as sharedlib
from .constraints import AttrConstraint, RegionConstraint, TypeConstraint
from .errors import QytError
from .inference import InferRule, NamedRule
from .shared import Shared
from .sites import definition_site, snippet_site

SINGLE, OPTIONAL, VARIADIC = "single", "optional", "variadic"

SEGMENT_SIZES_NAME = "operandSegmentSizes"
SEGMENT_SIZES_LEGACY_NAME = "operand_segment_sizes"


def camel(name):
    """snake_case (or lowerCamel) to UpperCamel at the underscores."""
    return "".join(part[:1].upper() + part[1:] for part in name.split("_") if part)


class ValueGroup:
    """An operand or result group: a single value, an optional one or a variadic."""

    def __init__(self, name, constraint, kind=SINGLE, cpp_class=None):
        if constraint is not None and not isinstance(constraint, TypeConstraint):
            raise QytError(f"group '{name}': constraint must be a type constraint, not {constraint!r}")
        self.name = name
        self.constraint = constraint
        self.kind = kind
        # The C++ class of the value's type when the definition names one: the
        # declarative parser then reads the type with the parser's typed read
        # ("invalid kind of type specified" for another class), and a single
        # result's typed-result trait takes it. The framework's short type
        # names (`BUILDER_TYPES`) may stand for their C++ names.
        self.cpp_class = qualify_builder_type(cpp_class) if cpp_class else cpp_class
        # A value known by its position alone: the class has no accessor for
        # it, and generated members reach it by index (`index`, set by the
        # operation).
        self.positional = False
        self.index = None

    @property
    def value_expr(self):
        """A C++ expression, inside a member, for the single value of this group."""
        if self.positional:
            return f"getOperation()->getOperand({self.index})"
        return f"{self.accessor}()"

    @property
    def is_single(self):
        return self.kind == SINGLE

    @property
    def is_optional(self):
        return self.kind == OPTIONAL

    @property
    def is_variadic(self):
        return self.kind == VARIADIC

    @property
    def is_variable_length(self):
        return self.kind != SINGLE

    @property
    def accessor(self):
        return "get" + camel(self.name)


class Operand(ValueGroup):
    is_attribute = False

    def __init__(self, name, constraint, kind=SINGLE, cpp_class=None, sized_by=None):
        super().__init__(name, constraint, kind, cpp_class)
        # The attribute whose dense i32 array splits this variadic group into
        # ranges; the invariant check requires its sizes to sum to the
        # group's length before the group's types are checked.
        self.sized_by = sized_by


class Result(ValueGroup):
    pass


class Attribute:
    """An inherent attribute: its name, constraint (which gives the storage
    class and value form) and whether it is required."""

    is_attribute = True

    def __init__(self, name, constraint, optional=False):
        if not isinstance(constraint, AttrConstraint):
            raise QytError(f"attribute '{name}': constraint must be an attribute constraint, not {constraint!r}")
        self.name = name
        self.constraint = constraint
        self.optional = optional

    @property
    def required(self):
        return not self.optional

    @property
    def storage(self):
        return self.constraint.storage

    @property
    def upper(self):
        return camel(self.name)

    @property
    def is_enum(self):
        return self.constraint.enum is not None


class Region:
    def __init__(self, name, constraint=None):
        if constraint is not None and not isinstance(constraint, RegionConstraint):
            raise QytError(f"region '{name}': constraint must be a region constraint")
        self.name = name
        self.constraint = constraint

    @property
    def accessor(self):
        return "get" + camel(self.name)


class Successor:
    def __init__(self, name, variadic=False):
        self.name = name
        self.variadic = variadic

    @property
    def accessor(self):
        return "get" + camel(self.name)


class Predicate:
    """A generated check: fails with "failed to verify that " + summary.

    `cpp` is a C++ expression over `op` (the `::vexo::Operation *`) that holds
    when the operation is valid."""

    def __init__(self, summary, cpp):
        self.summary = summary
        self.cpp = cpp
        # Where the definition wrote `cpp`: the generated check points there.
        self.site = snippet_site(cpp)


class TypeRelation:
    """The type of `target` follows from the type of `source`.

    With `transform` (a C++ expression over `$_self`, the source type) the
    declarative parser first tests the source type against the source's
    constraint and then computes the target type; without it the two types
    are the same."""

    def __init__(self, target, source, transform=None):
        self.target = target
        self.source = source
        self.transform = transform
        self.site = snippet_site(transform) if transform is not None else None


class Availability:
    """The operation's own availability; required enum attributes add theirs.

    `capabilities` and `extensions` are lists of requirements, each a list of
    alternatives (enumerant names); versions are enumerant names."""

    def __init__(self, min_version=None, max_version=None, capabilities=(), extensions=()):
        self.min_version = min_version
        self.max_version = max_version
        self.capabilities = [list(r) for r in capabilities]
        self.extensions = [list(r) for r in extensions]


# Framework and support-library types that builder parameters may name
# without their namespace: short name -> C++ name.
BUILDER_TYPES = {name: "::vexo::" + name for name in (
    "Value", "ValueRange", "Type", "TypeRange", "Attribute", "NamedAttribute", "StringAttr", "IntegerAttr",
    "TypeAttr", "FlatSymbolRefAttr", "SymbolRefAttr", "ArrayAttr", "DictionaryAttr", "DenseIntElementsAttr",
    "FunctionType", "GraphType", "IntegerType", "VectorType", "Block", "BlockRange", "Location", "Region")}
BUILDER_TYPES.update({name: "::tarn::" + name for name in ("StringRef", "ArrayRef")})
_SHORT_TYPE_NAME = re.compile(r"(?<![\w:])(" + "|".join(sorted(BUILDER_TYPES, key=len, reverse=True)) + r")(?!\w)")


def qualify_builder_type(ctype):
    """`ctype` with every short framework type name of `BUILDER_TYPES` qualified."""
    return _SHORT_TYPE_NAME.sub(lambda m: BUILDER_TYPES[m[1]], ctype)


class Builder:
    """A hand-written build overload: its further parameters, each a pair
    (C++ type, name), with an optional default in the declaration. With
    `body=shared("function")` the overload is generated as a call of that
    function, which receives the builder, the state and the parameters."""

    def __init__(self, *params, body=None):
        if body is not None and not isinstance(body, Shared):
            raise QytError(f"Builder(..., body=...): write body=shared(\"function\"), not {body!r}")
        self.body = body
        self.params = []
        for param in params:
            if isinstance(param, str):
                ctype, _, name = param.rpartition(" ")
                param = (ctype.strip(), name.strip())
            if len(param) == 2:
                param = (param[0], param[1], None)
            self.params.append((qualify_builder_type(param[0]),) + tuple(param[1:]))


HAND_WRITTEN_MEMBERS = {
    "verify",          # LogicalResult verify()
    "verifyRegions",   # LogicalResult verifyRegions()
    "parse",           # parse and print are written by hand
    "fold",            # OpFoldResult fold(FoldAdaptor)
    "canonicalize",    # static getCanonicalizationPatterns(RewritePatternSet&, VEXOContext*)
    "result_names",    # getAsmResultNames(function_ref<void(Value, StringRef)>)
    "availability",    # the four availability methods
    "inferReturnTypes",  # inferReturnTypes written by hand
}


class Op:
    """One operation definition."""

    def __init__(self, cls, name, args=(), results=(), regions=(), successors=(), traits=(),
                 format=None, availability=None, infer=None, hand=(), builders=(), predicates=(),
                 relations=(), segmented=False, extra_decls="", summary="", default_builders=True,
                 verify=None, verify_regions=None, parse=None, print=None, resolve_operands_at_name=False,
                 hand_source=None):
        self.cls = cls
        self.name = name
        self.args = list(args)
        self.results = list(results)
        self.regions = list(regions)
        self.successors = list(successors)
        self.traits = list(traits)
        self.format = format
        self.availability = availability or Availability()
        # Members that call a shared C++ function (`shared(...)`), by member.
        self.shared = {member: helper for member, helper in
                       (("verify", verify), ("verify_regions", verify_regions), ("parse", parse),
                        ("print", print), ("infer", infer if isinstance(infer, Shared) else None))
                       if helper is not None}
        self.infer = None if isinstance(infer, Shared) else infer
        self.hand = set(hand)
        # The file that defines this operation's hand-written members and
        # shared functions, when it is not its subsystem's.
        self.hand_source = hand_source
        self.builders = list(builders)
        # False: the hand-written `builders` are all the class has.
        self.default_builders = default_builders
        self.predicates = list(predicates)
        self.relations = list(relations)
        self.segmented = segmented
        self.extra_decls = extra_decls
        self.extra_decls_site = snippet_site(extra_decls) if extra_decls else None
        self.summary = summary
        # A format that reads its operands one by one and their types as one
        # list reports a count mismatch at the operation name rather than at
        # the first operand.
        self.resolve_operands_at_name = resolve_operands_at_name
        self.subsystem = None
        self.site = None
        for index, group in enumerate(self.operands):
            group.index = index
        self._validate()

    # -- views ---------------------------------------------------------------

    @property
    def operands(self):
        return [a for a in self.args if not a.is_attribute]

    @property
    def attributes(self):
        """Inherent attributes in declaration order."""
        return [a for a in self.args if a.is_attribute]

    @property
    def attributes_by_name(self):
        """Inherent attributes in name order (ascending bytes)."""
        return sorted(self.attributes, key=lambda a: a.name.encode())

    @property
    def attribute_name_table(self):
        names = [a.name for a in self.attributes_by_name]
        if self.segmented:
            names.append(SEGMENT_SIZES_NAME)
        return names

    @property
    def has_properties(self):
        return bool(self.attributes) or self.segmented

    @property
    def properties_type(self):
        return "Properties" if self.has_properties else "::vexo::EmptyProperties"

    @property
    def variable_operand_index(self):
        """Index of the one optional or variadic operand group, or None."""
        return _variable_index(self.operands)

    @property
    def variable_result_index(self):
        return _variable_index(self.results)

    @property
    def has_operand_positions(self):
        return self.segmented or self.variable_operand_index is not None

    @property
    def has_result_positions(self):
        return self.variable_result_index is not None

    @property
    def has_inference(self):
        return self.infer is not None or "inferReturnTypes" in self.hand or "infer" in self.shared

    @property
    def hand_parser(self):
        """Parse and print are C++ of their own (by hand or shared), not from a format."""
        return "parse" in self.hand or "parse" in self.shared

    def has_verify(self):
        return "verify" in self.hand or "verify" in self.shared

    def has_verify_regions(self):
        return "verifyRegions" in self.hand or "verify_regions" in self.shared

    def find_value(self, name):
        for group in self.operands + self.results:
            if group.name == name:
                return group
        return None

    def find_arg(self, name):
        for arg in self.args:
            if arg.name == name:
                return arg
        return None

    def where(self):
        return f"{self.name} ({self.cls})"

    def source_of(self, member):
        """The file, relative to the dialect's sources, that defines the
        hand-written `member` (or the shared function it calls), or None
        where the definitions do not say."""
        dialect = self.subsystem.dialect if self.subsystem is not None else None
        if dialect is not None and member in dialect.hook_sources:
            return dialect.hook_sources[member]
        if self.hand_source is not None:
            return self.hand_source
        return self.subsystem.hand_source if self.subsystem is not None else None

    # -- validation ----------------------------------------------------------

    def _validate(self):
        if not self.cls or not self.name:
            raise QytError("an operation needs a class name and an operation name")
        seen = set()
        for item in self.args + self.results + self.regions + self.successors:
            if item.name in seen:
                raise QytError(f"{self.where()}: the name '{item.name}' is used twice")
            seen.add(item.name)
        for item in self.args:
            if not isinstance(item, (Operand, Attribute)):
                raise QytError(f"{self.where()}: argument {item!r} is neither an operand nor an attribute")
        if self.segmented:
            if self.variable_operand_index is None and len(self.operands) < 2:
                raise QytError(f"{self.where()}: operand segment sizes need several operand groups")
        else:
            variable = [g.name for g in self.operands if g.is_variable_length]
            if len(variable) > 1:
                raise QytError(f"{self.where()}: more than one optional or variadic operand group "
                               f"({', '.join(variable)}) needs segmented=True")
        variable_results = [g.name for g in self.results if g.is_variable_length]
        if len(variable_results) > 1:
            raise QytError(f"{self.where()}: more than one optional or variadic result group")
        if self.segmented and any(a.name in (SEGMENT_SIZES_NAME, SEGMENT_SIZES_LEGACY_NAME) for a in self.attributes):
            raise QytError(f"{self.where()}: '{SEGMENT_SIZES_NAME}' is not an attribute name of its own")
        for group in self.operands:
            if group.sized_by is None:
                continue
            if not group.is_variadic:
                raise QytError(f"{self.where()}: only a variadic group can be split by sizes ('{group.name}')")
            sizes = self.find_arg(group.sized_by)
            if sizes is None or not sizes.is_attribute or sizes.storage != "::vexo::DenseI32ArrayAttr":
                raise QytError(f"{self.where()}: group '{group.name}' is split by '{group.sized_by}', "
                               "which is no dense i32 array attribute of the operation")
        if not self.default_builders and not self.builders:
            raise QytError(f"{self.where()}: default_builders=False needs the builders the operation has")
        unknown = self.hand - HAND_WRITTEN_MEMBERS
        if unknown:
            raise QytError(f"{self.where()}: unknown hand-written members: {', '.join(sorted(unknown))}")
        if self.infer is not None and "inferReturnTypes" in self.hand:
            raise QytError(f"{self.where()}: an inference rule and a hand-written inferReturnTypes")
        if self.infer is not None and not isinstance(self.infer, (InferRule, NamedRule)):
            raise QytError(f"{self.where()}: infer= takes infer_rule(...), shared(...) or InferRule(code), "
                           f"not {self.infer!r}")
        for member, hand_name in (("verify", "verify"), ("verify_regions", "verifyRegions"),
                                  ("parse", "parse"), ("infer", "inferReturnTypes")):
            if member in self.shared and hand_name in self.hand:
                raise QytError(f"{self.where()}: {member} is both shared and hand-written")
        if ("parse" in self.shared) != ("print" in self.shared):
            raise QytError(f"{self.where()}: parse=shared(...) and print=shared(...) go together")
        if "print" in self.shared and "parse" in self.hand:
            raise QytError(f"{self.where()}: print is both shared and hand-written")
        for member, helper in self.shared.items():
            if not isinstance(helper, Shared):
                raise QytError(f"{self.where()}: {member}= takes shared(\"function\"), not {helper!r}")
        sharedlib.check(self)
        if self.format is None and not self.hand_parser:
            raise QytError(f"{self.where()}: needs an assembly format or a hand-written parser")
        if self.format is not None and self.hand_parser:
            raise QytError(f"{self.where()}: has both an assembly format and a hand-written parser")
        for position, group in enumerate(self.operands):
            if group.positional and (not group.is_single or
                                     any(g.is_variable_length for g in self.operands[:position])):
                raise QytError(f"{self.where()}: positional operand '{group.name}' must be a single value "
                               "with only single values before it")
        for relation in self.relations:
            for name in (relation.target, relation.source):
                if self.find_value(name) is None:
                    raise QytError(f"{self.where()}: type relation names unknown value '{name}'")


def _variable_index(groups):
    """Index of the first optional or variadic group, or None."""
    return next((i for i, group in enumerate(groups) if group.is_variable_length), None)


class Subsystem:
    """A unit of generation: one header and one source for its operations."""

    def __init__(self, name, dialect, header_includes=(), source_includes=(), header_guard=None, hand_source=None):
        self.name = name
        self.dialect = dialect
        # The file, relative to the dialect's sources, that defines the
        # members its operations write by hand (`Op(hand_source=...)` for an
        # operation whose code lives elsewhere).
        self.hand_source = hand_source
        self.header_includes = list(header_includes)
        self.source_includes = list(source_includes)
        self.header_guard = header_guard
        self.ops = []
        # The definition file, set when it is loaded.
        self.path = None

    def add(self, op):
        op.subsystem = self
        op.site = definition_site()
        self.ops.append(op)
        return op


class Dialect:
    """What the generated code needs to know about the dialect as a whole."""

    def __init__(self, name, cpp_namespace, checker_prefix, version_enum=None,
                 capability_enum=None, extension_enum=None, availability_interfaces=(),
                 availability_namespace=None, default_min_version=None, default_max_version=None,
                 traits=None, inference_rules=None, hook_sources=None):
        self.name = name
        # The files that define the hand-written hooks of every subsystem by
        # member ("fold", "canonicalize"), relative to the dialect's sources.
        self.hook_sources = dict(hook_sources or {})
        self.cpp_namespace = cpp_namespace
        self.checker_prefix = checker_prefix
        # Availability: the C++ enums of versions, capabilities and
        # extensions, the namespace of the per-value availability functions
        # and the interface traits that the availability token expands to.
        self.version_enum = version_enum
        self.capability_enum = capability_enum
        self.extension_enum = extension_enum
        self.availability_interfaces = list(availability_interfaces)
        self.availability_namespace = availability_namespace
        # The versions an operation has when its definition names none.
        self.default_min_version = default_min_version
        self.default_max_version = default_max_version
        # The dialect's own traits and interfaces by short name: name -> C++
        # name, or -> (C++ name, the header that declares it) for one that
        # the dialect's base header does not bring.
        self.traits = {}
        self.trait_headers = {}
        for short, cpp in (traits or {}).items():
            if isinstance(cpp, tuple):
                cpp, header = cpp
                self.trait_headers[cpp] = header
            self.traits[short] = cpp
        # Inference rules of the dialect over the type of one operand, beside
        # qyt's own: name -> (what it infers, C++ over `$_self`, the type).
        self.inference_rules = dict(inference_rules or {})
        # Where the definition wrote each rule's C++: the generated line that
        # holds it points there.
        self.inference_rule_sites = {short: snippet_site(rule[1]) for short, rule in self.inference_rules.items()}
        for short, cpp in self.traits.items():
            if not short.isidentifier() or not cpp.startswith("::"):
                raise QytError(f"dialect {name}: trait '{short}' must be a short name for a qualified C++ name")

    @property
    def has_availability(self):
        return self.version_enum is not None
