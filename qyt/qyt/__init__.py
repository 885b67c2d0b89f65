"""qyt: the definition-driven C++ generator of the SPIR-V dialect.

Definition files are Python modules that describe enumerations and
operations with the small vocabularies of this package; each back end turns
one kind of definition into C++ sources (see README.md).
"""
