#!/usr/bin/env python3
"""qyt: generates the dialect's C++ from its declarative definitions.

Usage: qyt.py <command> [options]; see README.md beside this file.
"""

import sys

from qyt.main import main

if __name__ == "__main__":
    sys.exit(main())
