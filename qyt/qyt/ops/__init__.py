"""The operation back end of qyt and the vocabulary of definition files.

A definition file is a Python module that makes a `Subsystem` named
`subsystem` and adds `Op` records to it; see spirv/defs/README.md.
"""

from .constraints import (AttrConstraint, RegionConstraint, TypeConstraint, any_attr, any_of, any_type,
                          array_attr_of, attr_constraint, bool_attr, bool_type, dictionary_array_attr, enum_attr, enum_attr_from,
                          flat_symbol_ref_attr, float_type, i32_array_attr, inline_constraint, integer, signless_integer,
                          signless_integer_attr, sized_region, string_attr, type_attr, type_class,
                          type_constraint, unconstrained_attr, variadic_of, vector_of)
from ..columns import UNNAMED_COLUMNS
from .errors import QytError
from .inference import InferRule, infer_fixed, infer_from_operand, infer_operand_type, infer_rule
from .model import (OPTIONAL, camel, SINGLE, VARIADIC, Attribute, Availability, Builder, Dialect, Op, Operand, Predicate,
                    Region, Result, Subsystem, Successor, TypeRelation)
from .shared import shared
from .traits import AVAILABILITY, HasParent, SingleBlockImplicitTerminator


# -- short forms for definition files ------------------------------------------

def operand(name, constraint, cpp_class=None):
    return Operand(name, constraint, SINGLE, cpp_class)


def positional_operand(name, constraint):
    """A single operand known by its position alone: the class has no
    accessor for it; `name` serves the definition (builder parameters, type
    relations, format elements)."""
    group = Operand(name, constraint, SINGLE)
    group.positional = True
    return group


def optional_operand(name, constraint, cpp_class=None):
    return Operand(name, constraint, OPTIONAL, cpp_class)


def variadic_operand(name, constraint, sized_by=None):
    """A variadic operand group; with `sized_by`, the name of a dense i32 array
    attribute of the operation, the group is split into consecutive ranges
    of those sizes (the operands of each case of a switch, say)."""
    return Operand(name, constraint, VARIADIC, sized_by=sized_by)


def result(name, constraint, cpp_class=None):
    return Result(name, constraint, SINGLE, cpp_class)


def optional_result(name, constraint):
    return Result(name, constraint, OPTIONAL)


def variadic_result(name, constraint):
    return Result(name, constraint, VARIADIC)


def attr(name, constraint):
    return Attribute(name, constraint, optional=False)


def optional_attr(name, constraint):
    return Attribute(name, constraint, optional=True)


def region(name, constraint=None):
    return Region(name, constraint)


def successor(name):
    return Successor(name, variadic=False)


def variadic_successor(name):
    return Successor(name, variadic=True)


def same_type(target, source):
    """The parser takes `target`'s type from `source`'s."""
    return TypeRelation(target, source)


def type_from(target, source, transform):
    """The parser computes `target`'s type from `source`'s (`$_self` in `transform`)."""
    return TypeRelation(target, source, transform)


def all_types_match(*names):
    """A predicate that the named single values have one type, and the
    relations that let the parser take each missing type from any of the
    others whose type it knows. Returns (predicate, relations)."""
    summary = "all of {" + ", ".join(names) + "} have same type"
    types = [f"get{camel(n)}().getType()" for n in names]
    cpp = " && ".join(f"{types[0]} == {t}" for t in types[1:])
    relations = [TypeRelation(target, source) for target in names for source in names if source != target]
    return Predicate(summary, cpp), relations


def types_match_with(summary, target, source, transform):
    """A predicate that `target`'s type is `transform` of `source`'s type
    (`$_self` in `transform`), and the relation that lets the parser compute
    it. Returns (predicate, relation)."""
    source_type = f"get{camel(source)}().getType()"
    cpp = f"get{camel(target)}().getType() == {transform.replace('$_self', source_type)}"
    return Predicate(summary, cpp), TypeRelation(target, source, transform)


def rows(make, *header_and_table):
    """One operation per row: calls `make` with each row and returns the list.

    Families that share a shape are written as one function and a table:
    `rows(make, table)` passes each row's values in order, and
    `rows(make, ("cls", "name", ...), table)` passes them by the names of
    the header, `make`'s parameters (a row may leave out the last ones).
    A table with a row of more than four values must name its columns."""
    if len(header_and_table) == 1:
        header, table = None, header_and_table[0]
    elif len(header_and_table) == 2:
        header, table = header_and_table
    else:
        raise QytError("rows(make, table) or rows(make, (column, ...), table)")
    if header is None:
        for row in table:
            if len(row) > UNNAMED_COLUMNS:
                raise QytError(f"a row of {len(row)} columns needs a header naming them, "
                               f"rows({make.__name__}, (\"column\", ...), table): {row!r}")
        return [make(*row) for row in table]
    if isinstance(header, str) or not all(isinstance(column, str) for column in header):
        raise QytError(f"rows({make.__name__}, ...): the header is a tuple of column names, not {header!r}")
    made = []
    for row in table:
        if len(row) > len(header):
            raise QytError(f"rows({make.__name__}, ...): a row of {len(row)} values under {len(header)} "
                           f"columns: {row!r}")
        made.append(make(**dict(zip(header, row))))
    return made
