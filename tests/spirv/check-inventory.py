#!/usr/bin/env python3
"""Compares the operation inventory that the build wrote with its golden.

    check-inventory.py GENERATED GOLDEN

Exits 0 when they are the same; otherwise prints the differing lines and
how to take the new inventory after reviewing it line by line.
"""

import difflib
import sys


def main():
    generated, golden = sys.argv[1], sys.argv[2]
    with open(generated, encoding="utf-8") as f:
        new = f.read().splitlines(keepends=True)
    try:
        with open(golden, encoding="utf-8") as f:
            old = f.read().splitlines(keepends=True)
    except FileNotFoundError:
        old = []
    if new == old:
        return 0
    sys.stdout.writelines(difflib.unified_diff(old, new, golden, generated))
    print(f"\nthe operation inventory differs from {golden}: review each changed line against the "
          "definitions, then take it with tests/update-expected tests/spirv/ops.inventory")
    return 1


if __name__ == "__main__":
    sys.exit(main())
