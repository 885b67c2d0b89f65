# The enumerations of the qyt test dialect: the three that availability is
# written in, and two that operations carry as attributes (one a bit set).
from qyt.enums import Definitions

defs = Definitions(namespace="vexo::qytest")

Version = defs.plain_enum("Version", "v1.0 0, v1.1 1, v1.2 2, v1.3 3",
                          identifiers={"v1.0": "V_1_0", "v1.1": "V_1_1", "v1.2": "V_1_2", "v1.3": "V_1_3"})
Extension = defs.plain_enum("Extension", "SPV_TEST_alpha 0, SPV_TEST_beta 1")
Capability = defs.plain_enum("Capability", "Shader 1, Kernel 6, Groups 18, Atomics 21")
defs.availability(Version, Extension, Capability)

Mode = defs.plain_enum("Mode", "Device 1, Workgroup 2, Subgroup 3")
Mode.capabilities("Kernel", "Device")
Mode.min_version("v1.2", "Subgroup")

Flags = defs.bit_enum("Flags", "Acquire 0x2, Release 0x4, Volatile 0x8000", mask=0x8006)
Flags.capabilities("Atomics", "Acquire")
Flags.capabilities("Shader or Kernel", "Release")
Flags.extensions("SPV_TEST_alpha or SPV_TEST_beta", "Volatile")
Flags.min_version("v1.1", "Release")
Flags.min_version("v1.3", "Volatile")
