"""The parameter-struct attributes of the SPIR-V dialect, in the order in
which the dialect registers them (after the enum attributes).

Each is written `#spirv.<mnemonic><name = value, ...>`. The declared type is
the text that the failure message of a parameter names ("failed to parse
SPIRV_ResourceLimitsAttr parameter 'subgroup_size' which is to be a `int`");
those texts are part of the behaviour and do not all follow the stored C++
type. The defaults of the all-optional classes are what the reader gives a
parameter that is not written and what the printer leaves out.
"""

from qyt.param_attrs import ALL_OPTIONAL, ALL_REQUIRED, ParamAttrDefinitions

attrs = ParamAttrDefinitions(dialect="spirv", namespace="vexo::spirv", display_name="SPIR-V")

# The ABI of an entry point.
attrs.attr("EntryPointABIAttr", mnemonic="entry_point_abi", definition_name="SPIRV_EntryPointABIAttr",
           form=ALL_OPTIONAL, params="""
    # parameter     kind               declared type       default
    workgroup_size  DenseI32ArrayAttr  DenseI32ArrayAttr   -
    subgroup_size   optional_i32       std::optional<int>  -
    target_width    optional_i32       std::optional<int>  -
""")

# The linkage of a global variable or function.
attrs.attr("LinkageAttributesAttr", mnemonic="linkage_attributes", definition_name="SPIRV_LinkageAttributesAttr",
           form=ALL_REQUIRED, params="""
    # parameter   kind                        declared type                   default
    linkage_name  StringAttr                  StringAttr                      -
    linkage_type  enum_attr:LinkageTypeAttr   vexo::spirv::LinkageTypeAttr    -
""")

# One cooperative-matrix configuration that a target supports.
attrs.attr("CooperativeMatrixPropertiesKHRAttr", mnemonic="coop_matrix_props_khr",
           definition_name="SPIRV_CooperativeMatrixPropertiesKHRAttr", form=ALL_REQUIRED, params="""
    # parameter  kind                declared type           default
    m_size       u32                 uint32_t                -
    n_size       u32                 uint32_t                -
    k_size       u32                 uint32_t                -
    a_type       type                vexo::Type              -
    b_type       type                vexo::Type              -
    c_type       type                vexo::Type              -
    result_type  type                vexo::Type              -
    acc_sat      bool                bool                    -
    scope        enum_attr:ScopeAttr vexo::spirv::ScopeAttr  -
""")

# A cache level with its load or store cache control.
attrs.attr("CacheControlLoadINTELAttr", mnemonic="cache_control_load_intel",
           definition_name="SPIRV_CacheControlLoadINTELAttr", form=ALL_REQUIRED, params="""
    # parameter         kind                    declared type                  default
    cache_level         u32                     unsigned                       -
    load_cache_control  enum:LoadCacheControl   vexo::spirv::LoadCacheControl  -
""")
attrs.attr("CacheControlStoreINTELAttr", mnemonic="cache_control_store_intel",
           definition_name="SPIRV_CacheControlStoreINTELAttr", form=ALL_REQUIRED, params="""
    # parameter          kind                     declared type                   default
    cache_level          u32                      unsigned                        -
    store_cache_control  enum:StoreCacheControl   vexo::spirv::StoreCacheControl  -
""")

# The compute resource limits of a target.
attrs.attr("ResourceLimitsAttr", mnemonic="resource_limits", definition_name="SPIRV_ResourceLimitsAttr",
           form=ALL_OPTIONAL, params="""
    # parameter                          kind          declared type       default
    max_compute_shared_memory_size       i32           int                 16384
    max_compute_workgroup_invocations    i32           int                 128
    max_compute_workgroup_size           ArrayAttr     ArrayAttr           i32[128,128,64]
    subgroup_size                        i32           int                 32
    min_subgroup_size                    optional_i32  std::optional<int>  -
    max_subgroup_size                    optional_i32  std::optional<int>  -
    cooperative_matrix_properties_khr    ArrayAttr     ArrayAttr           -
    cooperative_matrix_properties_nv     ArrayAttr     ArrayAttr           -
""")
