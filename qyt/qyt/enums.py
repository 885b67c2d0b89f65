"""The vocabulary and model of enumeration definitions.

A definition file creates one `Definitions` object and declares its
enumerations on it, in declaration order:

    defs = Definitions(namespace="vexo::spirv")
    Scope = defs.plain_enum("Scope", "CrossDevice 0, Device 1, Workgroup 2")
    Bits = defs.bit_enum("Bits", "Flatten 0x1, DontFlatten 0x2", mask=0x3)

Cases are written "Keyword number", separated by commas, in declaration
order. A bit enumeration gets the case "None" (0) before its bits. A keyword
that is no C++ identifier names its enumerator through `identifiers`.

Requirements are declared per requirement, as the data is usually grouped:

    Scope.min_version("v1.5", "QueueFamily")
    Scope.capabilities("VulkanMemoryModel or Shader", "QueueFamily, Device")

The first argument names one version, or alternatives joined by "or"; the
second lists the cases that carry the requirement. Implications belong to
the enumerations that `Definitions.availability` names:

    Version.implies_extensions("v1.4", "SPV_A, SPV_B")   # adds to v1.3's list
    Capability.implies_capabilities("Matrix", by="Shader, Kernel")
"""

import re

from .errors import QytError

PLAIN, BIT = "plain", "bit"

# The four per-value requirement kinds, in the order their functions are emitted.
MIN_VERSION, MAX_VERSION, EXTENSIONS, CAPABILITIES = "min_version", "max_version", "extensions", "capabilities"
REQUIREMENT_KINDS = (MIN_VERSION, MAX_VERSION, EXTENSIONS, CAPABILITIES)

_IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
_CPP_RESERVED = frozenset(
    """alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
    char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
    co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
    extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
    nullptr operator or or_eq private protected public register reinterpret_cast requires return
    short signed sizeof static static_assert static_cast struct switch template this thread_local
    throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
    xor xor_eq""".split()
)


def split_list(text):
    """The comma-separated names of `text`, blanks and line breaks ignored."""
    return [item.strip() for item in text.split(",") if item.strip()]


def split_alternatives(text):
    """The names of a requirement written as alternatives joined by "or"."""
    return [item.strip() for item in text.split(" or ") if item.strip()]


class Case:
    """One case of an enumeration: keyword (its text form), number, C++ name."""

    def __init__(self, keyword, value, identifier):
        self.keyword = keyword
        self.value = value
        self.identifier = identifier


class Enum:
    """An enumeration and everything the definitions say about its cases."""

    def __init__(self, owner, name, kind, cases, mask=None):
        self.owner = owner
        self.name = name
        self.kind = kind
        self.cases = cases
        self.mask = mask
        self.by_keyword = {case.keyword: case for case in cases}
        # kind -> list of (requirement names, [cases]) in the order declared.
        self.requirements = {kind_: [] for kind_ in REQUIREMENT_KINDS}
        self.implied_extensions = []  # (version keyword, [added extension keywords])
        self.implied_capabilities = []  # ([implied keywords], [implying keywords])

    @property
    def is_bit(self):
        return self.kind == BIT

    @property
    def named_bits(self):
        """The cases of a bit enumeration other than "None"."""
        return [case for case in self.cases if case.value != 0] if self.is_bit else []

    def case(self, keyword, context):
        found = self.by_keyword.get(keyword)
        if found is None:
            raise QytError(f"{context}: '{keyword}' is no case of {self.name}")
        return found

    # --- per-value requirements ---------------------------------------------

    def min_version(self, version, cases):
        self._require(MIN_VERSION, version, cases)

    def max_version(self, version, cases):
        self._require(MAX_VERSION, version, cases)

    def extensions(self, alternatives, cases):
        self._require(EXTENSIONS, alternatives, cases)

    def capabilities(self, alternatives, cases):
        self._require(CAPABILITIES, alternatives, cases)

    def _require(self, kind, requirement, cases):
        names = split_alternatives(requirement)
        if not names:
            raise QytError(f"{self.name}.{kind}: empty requirement")
        if kind in (MIN_VERSION, MAX_VERSION) and len(names) != 1:
            raise QytError(f"{self.name}.{kind}: a version requirement names one version, not '{requirement}'")
        keywords = split_list(cases)
        if not keywords:
            raise QytError(f"{self.name}.{kind}('{requirement}'): no cases given")
        self.requirements[kind].append((names, keywords))

    # --- implications --------------------------------------------------------

    def implies_extensions(self, version, added):
        """The extensions that `version` implies beyond those of the version before."""
        self.implied_extensions.append((version, split_list(added)))

    def implies_capabilities(self, implied, by):
        """Each capability of `by` directly implies the list `implied`, in its order."""
        self.implied_capabilities.append((split_list(implied), split_list(by)))


def _parse_number(text, context):
    try:
        value = int(text, 0)
    except ValueError:
        raise QytError(f"{context}: '{text}' is no number") from None
    if not 0 <= value <= 0xFFFFFFFF:
        raise QytError(f"{context}: {text} does not fit 32 bits")
    return value


def _parse_cases(name, text, identifiers):
    cases = []
    for item in split_list(text):
        parts = item.split()
        if len(parts) != 2:
            raise QytError(f"enum {name}: case '{item}' must be 'Keyword number'")
        keyword, number = parts
        identifier = identifiers.get(keyword, keyword)
        if not _IDENTIFIER.match(identifier) or identifier in _CPP_RESERVED:
            raise QytError(f"enum {name}: '{identifier}' is no C++ identifier; give one in identifiers=")
        cases.append(Case(keyword, _parse_number(number, f"enum {name}, case {keyword}"), identifier))
    unused = set(identifiers) - {case.keyword for case in cases}
    if unused:
        raise QytError(f"enum {name}: identifiers given for unknown keywords {sorted(unused)}")
    return cases


def _check_unique(name, cases):
    for attribute, what in (("keyword", "keyword"), ("value", "number"), ("identifier", "identifier")):
        seen = set()
        for case in cases:
            key = getattr(case, attribute)
            if key in seen:
                raise QytError(f"enum {name}: {what} {key} appears twice")
            seen.add(key)


class Definitions:
    """All enumerations of one generated unit, in declaration order."""

    def __init__(self, namespace):
        self.namespace = namespace
        self.enums = []
        self.version_enum = self.extension_enum = self.capability_enum = None

    def plain_enum(self, name, cases, identifiers=None, count=None):
        parsed = _parse_cases(name, cases, identifiers or {})
        return self._add(Enum(self, name, PLAIN, parsed), count)

    def bit_enum(self, name, bits, mask, identifiers=None, count=None):
        parsed = _parse_cases(name, bits, identifiers or {})
        for case in parsed:
            if case.value == 0 or case.value & (case.value - 1):
                raise QytError(f"enum {name}: bit {case.keyword} must be a single bit, not {case.value:#x}")
        union = 0
        for case in parsed:
            union |= case.value
        if union != mask:
            raise QytError(f"enum {name}: the bits make the mask {union:#x}, not the declared {mask:#x}")
        return self._add(Enum(self, name, BIT, [Case("None", 0, "None")] + parsed, mask), count)

    def _add(self, enum, count):
        if not enum.cases or (enum.is_bit and len(enum.cases) == 1):
            raise QytError(f"enum {enum.name} has no cases")
        if not _IDENTIFIER.match(enum.name):
            raise QytError(f"enum name '{enum.name}' is no C++ identifier")
        if any(other.name == enum.name for other in self.enums):
            raise QytError(f"enum {enum.name} is declared twice")
        if count is not None and len(enum.cases) != count:
            raise QytError(f"enum {enum.name}: {len(enum.cases)} cases, but the definition says {count}")
        _check_unique(enum.name, enum.cases)
        self.enums.append(enum)
        return enum

    def availability(self, version, extension, capability):
        """Names the enumerations that requirements are written in."""
        self.version_enum, self.extension_enum, self.capability_enum = version, extension, capability

    # --- resolution ------------------------------------------------------------

    def resolve(self):
        """Checks every cross reference; returns the resolved model."""
        return ResolvedDefinitions(self)


class ResolvedDefinitions:
    """The definitions with every name turned into its case.

    For each enumeration `answers[enum.name][kind]` lists (answer, [cases]) in
    the order declared, where an answer is a version case or a tuple of
    alternative cases; `implied_extensions` lists (version case, cumulative
    tuple of extension cases); `implied_capabilities` lists (tuple of
    implied cases, [implying cases]).
    """

    def __init__(self, defs):
        self.namespace = defs.namespace
        self.enums = defs.enums
        self.version_enum = defs.version_enum
        self.extension_enum = defs.extension_enum
        self.capability_enum = defs.capability_enum
        self.answers = {enum.name: self._resolve_requirements(enum) for enum in defs.enums}
        self.implied_extensions = self._resolve_implied_extensions()
        self.implied_capabilities = self._resolve_implied_capabilities()

    def _target(self, kind, context):
        target = {
            MIN_VERSION: self.version_enum,
            MAX_VERSION: self.version_enum,
            EXTENSIONS: self.extension_enum,
            CAPABILITIES: self.capability_enum,
        }[kind]
        if target is None:
            raise QytError(f"{context}: requirements need Definitions.availability(...) first")
        return target

    def _resolve_requirements(self, enum):
        answers = {}
        for kind in REQUIREMENT_KINDS:
            entries = enum.requirements[kind]
            if not entries:
                continue
            context = f"{enum.name}.{kind}"
            target = self._target(kind, context)
            seen = set()
            resolved = []
            for names, keywords in entries:
                answer = tuple(target.case(name, context) for name in names)
                if len({case.value for case in answer}) != len(answer):
                    raise QytError(f"{context}: '{' or '.join(names)}' repeats an alternative")
                if kind in (MIN_VERSION, MAX_VERSION):
                    answer = answer[0]
                cases = []
                for keyword in keywords:
                    case = enum.case(keyword, context)
                    if enum.is_bit and case.value == 0:
                        raise QytError(f"{context}: \"None\" cannot carry a requirement")
                    if case.value in seen:
                        raise QytError(f"{context}: {keyword} is given a requirement twice")
                    seen.add(case.value)
                    cases.append(case)
                resolved.append((answer, cases))
            answers[kind] = resolved
        return answers

    def _resolve_implied_extensions(self):
        result = []
        if self.version_enum is None:
            return result
        total = []
        previous = -1
        for version_keyword, added in self.version_enum.implied_extensions:
            context = f"{self.version_enum.name}.implies_extensions"
            version = self.version_enum.case(version_keyword, context)
            if version.value <= previous:
                raise QytError(f"{context}: versions must be given in ascending order")
            previous = version.value
            for keyword in added:
                extension = self.extension_enum.case(keyword, context)
                if extension in total:
                    raise QytError(f"{context}: {keyword} is already implied by an earlier version")
                total.append(extension)
            result.append((version, tuple(total)))
        return result

    def _resolve_implied_capabilities(self):
        result = []
        capabilities = self.capability_enum
        if capabilities is None:
            return result
        context = f"{capabilities.name}.implies_capabilities"
        seen = set()
        for implied, implying in capabilities.implied_capabilities:
            implied_cases = tuple(capabilities.case(keyword, context) for keyword in implied)
            implying_cases = []
            for keyword in implying:
                case = capabilities.case(keyword, context)
                if case.value in seen:
                    raise QytError(f"{context}: {keyword} is given its implications twice")
                if case in implied_cases:
                    raise QytError(f"{context}: {keyword} implies itself")
                seen.add(case.value)
                implying_cases.append(case)
            result.append((implied_cases, implying_cases))
        self._check_acyclic(result, context)
        return result

    @staticmethod
    def _check_acyclic(implications, context):
        direct = {}
        for implied, implying in implications:
            for case in implying:
                direct[case.keyword] = [other.keyword for other in implied]
        state = {}  # keyword -> "open" while on the path, "done" after

        def visit(keyword, path):
            mark = state.get(keyword)
            if mark == "done":
                return
            if mark == "open":
                raise QytError(f"{context}: implication cycle {' -> '.join(path + [keyword])}")
            state[keyword] = "open"
            for implied in direct.get(keyword, []):
                visit(implied, path + [keyword])
            state[keyword] = "done"

        for keyword in direct:
            visit(keyword, [])
