"""What `op-registration` checks across all subsystems, and the inventory.

The registration sees every subsystem of a dialect at once, so it is where
facts that must hold across subsystems are checked before anything is
written: each operation name and each class name is defined once, and each
checker number of one kind (type or attribute) has one description.

The inventory is one line per operation, in ascending byte-wise order of
operation name, made of fields separated by " | ":

    <name> | <class> | traits: <trait>, ... | effects: <effects>
      | versions: <min>..<max> | capabilities: <requirements>
      | extensions: <requirements> | infer: <rule> | hand: <members>
      | checkers: <value> <kind><number>, ...

(written on one line). Traits are the class's full list in its order, with
the framework's namespaces and the `::Impl`/`::Trait` suffixes left out.
Effects are "none" for an operation whose generated memory-effect interface
reports none, "-" without that interface. Versions and requirements are the
operation's own; a requirement is its alternatives joined by " or ", several
requirements are joined by ", ", and "+attr(<name>)" marks a required enum
attribute whose value adds requirements of that kind. The inference rule is
a named rule with its operand ("operand_type(1)", ", else null" where a
failure leaves one null entry) or the name an inline rule was given; hand
lists the members written by hand and, as "member=function", those
delegated to a shared function, each group followed by the file that
defines them in parentheses ("parse, verify (ops/ControlFlowOps.cpp); fold
(transforms/SPIRVFolders.cpp)") where the definitions name it. "-" stands
for none.
"""

from .errors import QytError
from .sites import literal_lines
from . import traits as traitlib


def _op_site(op, text, index):
    """The line of the `index`-th literal `text` in the op's file, else where it was defined."""
    path = op.subsystem.path if op.subsystem is not None else None
    if path:
        lines = literal_lines(path, text)
        if index < len(lines):
            return f"{path}:{lines[index]}"
    return str(op.site) if op.site is not None else (path or "<unknown>")


def check_unique_ops(subsystems):
    for key, label in ((lambda op: op.name, "operation name"), (lambda op: op.cls, "class name")):
        first = {}
        seen_in_file = {}
        for subsystem in subsystems:
            for op in subsystem.ops:
                value = key(op)
                count = seen_in_file.get((subsystem.path, value), 0)
                seen_in_file[(subsystem.path, value)] = count + 1
                here = _op_site(op, value, count)
                if value in first:
                    raise QytError(f"{label} '{value}' is defined twice: at {first[value]} and at {here}")
                first[value] = here


def checker_conflict(kind, number, first, second):
    def where(c):
        return f" ({c.site})" if getattr(c, "site", None) is not None else ""
    return QytError(f"{kind} checker {number} has two descriptions: "
                    f"'{first.description}'{where(first)} and '{second.description}'{where(second)}")


def check_checkers(subsystems):
    for kind in ("type", "attribute"):
        table = {}
        for subsystem in subsystems:
            for op in subsystem.ops:
                constraints = ([g.constraint for g in op.operands + op.results] if kind == "type"
                               else [a.constraint for a in op.attributes])
                for c in constraints:
                    if c is None or not getattr(c, "checked", True) or c.number is None:
                        continue
                    other = table.get(c.number)
                    if other is not None and other.description != c.description:
                        raise checker_conflict(kind, c.number, other, c)
                    table.setdefault(c.number, c)


def short_trait(name):
    for suffix in ("::Impl", "::Trait"):
        if name.endswith(suffix):
            name = name[:-len(suffix)]
    for prefix in ("::vexo::OpTrait::spirv::", "::vexo::OpTrait::", "::vexo::spirv::", "::vexo::"):
        if name.startswith(prefix):
            name = name[len(prefix):]
            break
    name = name.replace("::vexo::spirv::", "").replace("::vexo::", "vexo::")
    head, sep, args = name.partition("<")
    if sep:
        args = ", ".join(a.strip()[:-1] if a.strip()[:-1].isdigit() and a.strip().endswith("u") else a.strip()
                         for a in args[:-1].split(","))
        name = f"{head}<{args}>"
    return name


def _requirements(lists, merged):
    parts = [" or ".join(alternatives) for alternatives in lists]
    parts += [f"+attr({a.name})" for a in merged]
    return ", ".join(parts) if parts else "-"


def _checkers(op):
    parts = []
    for group in op.operands + op.results:
        c = group.constraint
        if c is not None and c.number is not None:
            parts.append(f"{group.name} t{c.number}")
    for a in op.attributes:
        c = a.constraint
        if getattr(c, "checked", True) and c.number is not None:
            parts.append(f"{a.name} a{c.number}")
    return ", ".join(parts) if parts else "-"


def inventory_line(op, dialect):
    traits = traitlib.trait_list(op, dialect)
    effects = "none" if "::vexo::MemoryEffectOpInterface::Trait" in traits else "-"

    def enum_attrs(kind):
        return [a for a in op.attributes if a.required and a.is_enum and kind in a.constraint.availability]

    avail = op.availability
    if dialect.has_availability:
        low = _version(avail.min_version or dialect.default_min_version)
        high = _version(avail.max_version or dialect.default_max_version)
        versions = f"{low}..{high}" + ("".join(f" +attr({a.name})" for a in enum_attrs("min_version")))
    else:
        versions = "-"
    if op.infer is not None:
        infer = getattr(op.infer, "display", op.infer.name)
    elif "inferReturnTypes" in op.hand:
        infer = "hand-written"
    else:
        infer = "-"
    # Members written by hand, and those delegated to a shared function,
    # grouped by the file that defines them.
    members = [(m, m) for m in sorted(op.hand)]
    members += sorted((f"{member}={helper.function}", member) for member, helper in op.shared.items())
    by_file = {}
    for shown, member in members:
        by_file.setdefault(op.source_of(member), []).append(shown)
    hand = "; ".join(", ".join(shown) + (f" ({path})" if path else "") for path, shown in by_file.items()) or "-"
    fields = [op.name, op.cls, "traits: " + ", ".join(short_trait(t) for t in traits), "effects: " + effects,
              "versions: " + versions,
              "capabilities: " + _requirements(avail.capabilities, enum_attrs("capabilities")),
              "extensions: " + _requirements(avail.extensions, enum_attrs("extensions")),
              "infer: " + infer, "hand: " + hand, "checkers: " + _checkers(op)]
    return " | ".join(fields)


def _version(identifier):
    """V_1_3 -> v1.3; other identifiers stand as they are."""
    parts = identifier.split("_")
    if len(parts) == 3 and parts[0] == "V" and parts[1].isdigit() and parts[2].isdigit():
        return f"v{parts[1]}.{parts[2]}"
    return identifier


def generate_inventory(subsystems, dialect):
    ops = sorted((op for s in subsystems for op in s.ops), key=lambda o: o.name.encode())
    lines = [f"# Operations of the {dialect.name} dialect, one a line; written by qyt op-registration.",
             "# name | class | traits | effects | versions | capabilities | extensions | infer | hand | checkers"]
    lines += [inventory_line(op, dialect) for op in ops]
    return "\n".join(lines) + "\n"
