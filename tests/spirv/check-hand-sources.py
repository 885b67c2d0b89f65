#!/usr/bin/env python3
"""The hand column of the operation inventory names, for each member written
by hand, a file that defines it.

    check-hand-sources.py INVENTORY SOURCE_ROOT

For every line of INVENTORY, each group of the hand column, "members
(file)", must name a file under SOURCE_ROOT (the dialect's sources) that
defines `Class::member` for each member written by hand (`parse` stands for
`parse` and `print`, `availability` for the four queries) and the function of
each "member=function". A definition is a line that begins at the first
column with it, or a use of a macro of the same file whose body defines the
member for its parameter. A member that names no file fails too.
"""

import os
import re
import sys

# What a hand-written member of the inventory stands for in C++.
MEMBER_FUNCTIONS = {
    "verify": ["verify"],
    "verifyRegions": ["verifyRegions"],
    "parse": ["parse", "print"],
    "fold": ["fold"],
    "canonicalize": ["getCanonicalizationPatterns"],
    "result_names": ["getAsmResultNames"],
    "availability": ["getMinVersion", "getMaxVersion", "getExtensions", "getCapabilities"],
    "inferReturnTypes": ["inferReturnTypes"],
}

GROUP = re.compile(r"^(.*?)(?: \(([^()]+)\))?$")
MACRO = re.compile(r"^#define (\w+)\((\w+)\)((?:.*\\\n)*.*)$", re.M)


def hand_groups(field):
    """[(members, file or None)] of an inventory hand field."""
    if field == "-":
        return []
    groups = []
    for group in field.split("; "):
        match = GROUP.match(group)
        groups.append((match[1].split(", "), match[2]))
    return groups


class Source:
    """What one C++ file defines: member functions by qualified name, and
    free functions by name."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.members = set()
        self.functions = set()
        for line in text.splitlines():
            if line[:1].isspace() or line.startswith(("//", "#")) or line.rstrip().endswith(";"):
                continue
            for match in re.finditer(r"(?<![\w:])(?:[\w]+::)*(\w+)::(\w+)\(", line):
                self.members.add(f"{match[1]}::{match[2]}")
            for match in re.finditer(r"(?<![\w:])(?:\w+::)*(\w+)\(", line):
                self.functions.add(match[1])
        for macro, parameter, body in MACRO.findall(text):
            defined = set(re.findall(rf"\b{parameter}::(\w+)\(", body))
            for use in re.findall(rf"^{macro}\((\w+)\)", text, re.M):
                self.members.update(f"{use}::{member}" for member in defined)


def check(inventory, root):
    failures = []
    sources = {}
    with open(inventory, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if not line.startswith("#")]
    for line in lines:
        fields = line.split(" | ")
        name, cls = fields[0], fields[1]
        hand = next(field for field in fields if field.startswith("hand: "))[len("hand: "):]
        for members, path in hand_groups(hand):
            if path is None:
                failures.append(f"{name}: no file is named for {', '.join(members)}")
                continue
            full = os.path.join(root, path)
            if not os.path.isfile(full):
                failures.append(f"{name}: {path} is no file of {root}")
                continue
            source = sources.setdefault(path, Source(full))
            for member in members:
                hand_member, _, function = member.partition("=")
                if function:
                    if function not in source.functions:
                        failures.append(f"{name}: {path} does not define {function}")
                    continue
                for cpp in MEMBER_FUNCTIONS.get(hand_member, [hand_member]):
                    if f"{cls}::{cpp}" not in source.members:
                        failures.append(f"{name}: {path} does not define {cls}::{cpp}")
    return failures


def main():
    failures = check(sys.argv[1], sys.argv[2])
    if failures:
        print("\n".join(failures))
        print(f"\n{len(failures)} hand-written members are not where the inventory says: "
              "give the operation's file in its definition (Subsystem(hand_source=...), Op(hand_source=...))")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
