"""Loads a definition file: a Python module run in a fresh namespace."""

import runpy

from .errors import QytError


def load_definitions(path, kind):
    """Runs the file at `path` and returns its single object of class `kind`."""
    try:
        namespace = runpy.run_path(path, run_name="qyt_definitions")
    except QytError as error:
        raise QytError(f"{path}: {error}") from None
    found = [value for value in namespace.values() if isinstance(value, kind)]
    if len(found) != 1:
        raise QytError(f"{path}: expected one {kind.__name__} object, found {len(found)}")
    return found[0]
