"""The operation back end reports faults with qyt's one error type."""

from ..errors import QytError  # noqa: F401
