"""The one error type of qyt: a definition that cannot be generated."""


class QytError(Exception):
    """A fault in a definition file; the message names the definition."""
