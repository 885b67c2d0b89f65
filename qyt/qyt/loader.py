"""Loads a definition file: a Python module run in a fresh namespace."""

import os
import runpy
import sys
import sysconfig

from .columns import check_module
from .errors import QytError

_QYT_PACKAGE = os.path.dirname(os.path.abspath(__file__))
# Modules that are no definitions: the standard library and what is installed beside it.
_LIBRARIES = tuple(os.path.abspath(sysconfig.get_paths()[kind]) + os.sep for kind in ("stdlib", "purelib", "platlib"))


def _definition_modules(names):
    """The modules among `names` that definition files wrote: neither qyt's
    own nor a library's."""
    found = []
    for name in sorted(names):
        path = getattr(sys.modules.get(name), "__file__", None)
        if not path or not path.endswith(".py"):
            continue
        absolute = os.path.abspath(path)
        if not absolute.startswith((_QYT_PACKAGE + os.sep,) + _LIBRARIES):
            found.append(name)
    return found


def load_definitions(path, kind):
    """Runs the file at `path` and returns its single object of class `kind`.

    The file and the modules it imports name the values of their calls
    beyond the fourth (see `columns.py`)."""
    before = set(sys.modules)
    try:
        namespace = runpy.run_path(path, run_name="qyt_definitions")
    except QytError as error:
        raise QytError(f"{path}: {error}") from None
    check_module(path, namespace)
    for name in _definition_modules(set(sys.modules) - before):
        check_module(sys.modules[name].__file__, vars(sys.modules[name]))
    found = [value for value in namespace.values() if isinstance(value, kind)]
    if len(found) != 1:
        raise QytError(f"{path}: expected one {kind.__name__} object, found {len(found)}")
    return found[0]
