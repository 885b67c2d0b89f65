"""The enumerations of the SPIR-V dialect: one table of truth for their
keywords, numbers and declaration order, the versions, extensions and
capabilities that single values require, and the implications between
versions, extensions and capabilities.

Cases are written "Keyword number" in declaration order; a bit set also has
the case "None" (0), declared first. Requirements follow each enumeration:
`Enum.kind(requirement, cases)` gives the listed cases that requirement,
where a list of alternatives (any one suffices) is joined by "or" and keeps
its order in the answer. A value without an entry has no requirement of that
kind. Capability numbers are the public SPIR-V ones; extensions are numbered
in blocks of 1000 per vendor.
"""

from qyt.enums import Definitions

defs = Definitions(namespace="vexo::spirv")

# --- Target description

Version = defs.plain_enum("Version", """
    v1.0 0, v1.1 1, v1.2 2, v1.3 3, v1.4 4, v1.5 5, v1.6 6
""", identifiers={"v1.0": "V_1_0", "v1.1": "V_1_1", "v1.2": "V_1_2", "v1.3": "V_1_3",
                 "v1.4": "V_1_4", "v1.5": "V_1_5", "v1.6": "V_1_6"})

DeviceType = defs.plain_enum("DeviceType", """
    Other 3, IntegratedGPU 2, DiscreteGPU 1, CPU 0, Unknown 0xFFFFFFFF
""")

Vendor = defs.plain_enum("Vendor", """
    AMD 0, Apple 1, ARM 2, Broadcom 3, Imagination 4, Intel 5, NVIDIA 6, Qualcomm 7, SwiftShader 8,
    Unknown 0xFFFFFFFF
""")

ClientAPI = defs.plain_enum("ClientAPI", """
    Metal 0, OpenCL 1, Vulkan 2, WebGPU 3, Unknown 0xFFFFFFFF
""")

Extension = defs.plain_enum("Extension", """
    SPV_KHR_16bit_storage 0, SPV_KHR_8bit_storage 1, SPV_KHR_device_group 2,
    SPV_KHR_float_controls 3, SPV_KHR_physical_storage_buffer 4, SPV_KHR_multiview 5,
    SPV_KHR_no_integer_wrap_decoration 6, SPV_KHR_post_depth_coverage 7,
    SPV_KHR_shader_atomic_counter_ops 8, SPV_KHR_shader_ballot 9, SPV_KHR_shader_clock 10,
    SPV_KHR_shader_draw_parameters 11, SPV_KHR_storage_buffer_storage_class 12,
    SPV_KHR_subgroup_vote 13, SPV_KHR_variable_pointers 14, SPV_KHR_vulkan_memory_model 15,
    SPV_KHR_expect_assume 16, SPV_KHR_integer_dot_product 17, SPV_KHR_bit_instructions 18,
    SPV_KHR_fragment_shading_rate 19, SPV_KHR_workgroup_memory_explicit_layout 20,
    SPV_KHR_ray_query 21, SPV_KHR_ray_tracing 22, SPV_KHR_subgroup_uniform_control_flow 23,
    SPV_KHR_linkonce_odr 24, SPV_KHR_fragment_shader_barycentric 25, SPV_KHR_ray_cull_mask 26,
    SPV_KHR_uniform_group_instructions 27, SPV_KHR_subgroup_rotate 28, SPV_KHR_non_semantic_info 29,
    SPV_KHR_terminate_invocation 30, SPV_KHR_cooperative_matrix 31, SPV_KHR_bfloat16 32,
    SPV_EXT_demote_to_helper_invocation 1000, SPV_EXT_descriptor_indexing 1001,
    SPV_EXT_fragment_fully_covered 1002, SPV_EXT_fragment_invocation_density 1003,
    SPV_EXT_fragment_shader_interlock 1004, SPV_EXT_physical_storage_buffer 1005,
    SPV_EXT_shader_stencil_export 1006, SPV_EXT_shader_viewport_index_layer 1007,
    SPV_EXT_shader_atomic_float_add 1008, SPV_EXT_shader_atomic_float_min_max 1009,
    SPV_EXT_shader_image_int64 1010, SPV_EXT_shader_atomic_float16_add 1011,
    SPV_EXT_mesh_shader 1012, SPV_EXT_replicated_composites 1013, SPV_EXT_float8 1014,
    SPV_ARM_tensors 6000, SPV_ARM_graph 6001, SPV_AMD_gpu_shader_half_float_fetch 2000,
    SPV_AMD_shader_ballot 2001, SPV_AMD_shader_explicit_vertex_parameter 2002,
    SPV_AMD_shader_fragment_mask 2003, SPV_AMD_shader_image_load_store_lod 2004,
    SPV_AMD_texture_gather_bias_lod 2005, SPV_AMD_shader_early_and_late_fragment_tests 2006,
    SPV_AMD_weak_linkage 2007, SPV_GOOGLE_decorate_string 3000, SPV_GOOGLE_hlsl_functionality1 3001,
    SPV_GOOGLE_user_type 3002, SPV_INTEL_device_side_avc_motion_estimation 4000,
    SPV_INTEL_media_block_io 4001, SPV_INTEL_shader_integer_functions2 4002,
    SPV_INTEL_subgroups 4003, SPV_INTEL_vector_compute 4007, SPV_INTEL_float_controls2 4004,
    SPV_INTEL_function_pointers 4005, SPV_INTEL_inline_assembly 4006,
    SPV_INTEL_variable_length_array 4008, SPV_INTEL_fpga_memory_attributes 4009,
    SPV_INTEL_unstructured_loop_controls 4012, SPV_INTEL_fpga_loop_controls 4013,
    SPV_INTEL_arbitrary_precision_integers 4010, SPV_INTEL_arbitrary_precision_floating_point 4011,
    SPV_INTEL_kernel_attributes 4014, SPV_INTEL_fpga_memory_accesses 4015,
    SPV_INTEL_fpga_cluster_attributes 4016, SPV_INTEL_loop_fuse 4017,
    SPV_INTEL_fpga_buffer_location 4018, SPV_INTEL_arbitrary_precision_fixed_point 4019,
    SPV_INTEL_usm_storage_classes 4020, SPV_INTEL_io_pipes 4021, SPV_ALTERA_blocking_pipes 4022,
    SPV_INTEL_fpga_reg 4023, SPV_INTEL_long_composites 4024, SPV_INTEL_optnone 4025,
    SPV_INTEL_debug_module 4026, SPV_INTEL_fp_fast_math_mode 4027,
    SPV_INTEL_memory_access_aliasing 4028, SPV_INTEL_split_barrier 4029,
    SPV_INTEL_bfloat16_conversion 4031, SPV_INTEL_cache_controls 4032,
    SPV_INTEL_tensor_float32_conversion 4033, SPV_INTEL_masked_gather_scatter 4034,
    SPV_NV_compute_shader_derivatives 5000, SPV_NV_cooperative_matrix 5001,
    SPV_NV_fragment_shader_barycentric 5002, SPV_NV_geometry_shader_passthrough 5003,
    SPV_NV_ray_tracing 5005, SPV_NV_sample_mask_override_coverage 5006,
    SPV_NV_shader_image_footprint 5007, SPV_NV_shader_sm_builtins 5008,
    SPV_NV_shader_subgroup_partitioned 5009, SPV_NV_shading_rate 5010,
    SPV_NV_stereo_view_rendering 5011, SPV_NV_viewport_array2 5012, SPV_NV_bindless_texture 5013,
    SPV_NV_ray_tracing_motion_blur 5014, SPV_NVX_multiview_per_view_attributes 5015
""", count=110)

Capability = defs.plain_enum("Capability", """
    Matrix 0, Addresses 4, Linkage 5, Kernel 6, Float16 9, Float64 10, Int64 11, Groups 18,
    Int16 22, Int8 39, Sampled1D 43, SampledBuffer 46, GroupNonUniform 61, ShaderLayer 69,
    ShaderViewportIndex 70, UniformDecoration 71, SubgroupBallotKHR 4423, SubgroupVoteKHR 4431,
    StorageBuffer16BitAccess 4433, StoragePushConstant16 4435, StorageInputOutput16 4436,
    DeviceGroup 4437, AtomicStorageOps 4445, SampleMaskPostDepthCoverage 4447,
    StorageBuffer8BitAccess 4448, StoragePushConstant8 4450, DenormPreserve 4464,
    DenormFlushToZero 4465, SignedZeroInfNanPreserve 4466, RoundingModeRTE 4467,
    RoundingModeRTZ 4468, ImageFootprintNV 5282, FragmentBarycentricKHR 5284, MeshShadingEXT 5283,
    ComputeDerivativeGroupQuadsNV 5288, GroupNonUniformPartitionedNV 5297, VulkanMemoryModel 5345,
    VulkanMemoryModelDeviceScope 5346, ComputeDerivativeGroupLinearNV 5350, BindlessTextureNV 5390,
    SubgroupShuffleINTEL 5568, SubgroupBufferBlockIOINTEL 5569, SubgroupImageBlockIOINTEL 5570,
    SubgroupImageMediaBlockIOINTEL 5579, RoundToInfinityINTEL 5582, FloatingPointModeINTEL 5583,
    FunctionPointersINTEL 5603, IndirectReferencesINTEL 5604, AsmINTEL 5606,
    AtomicFloat32MinMaxEXT 5612, AtomicFloat64MinMaxEXT 5613, AtomicFloat16MinMaxEXT 5616,
    VectorAnyINTEL 5619, ExpectAssumeKHR 5629, SubgroupAvcMotionEstimationINTEL 5696,
    SubgroupAvcMotionEstimationIntraINTEL 5697, SubgroupAvcMotionEstimationChromaINTEL 5698,
    VariableLengthArrayINTEL 5817, FunctionFloatControlINTEL 5821, FPGAMemoryAttributesINTEL 5824,
    ArbitraryPrecisionIntegersINTEL 5844, ArbitraryPrecisionFloatingPointINTEL 5845,
    UnstructuredLoopControlsINTEL 5886, FPGALoopControlsINTEL 5888, KernelAttributesINTEL 5892,
    FPGAKernelAttributesINTEL 5897, FPGAMemoryAccessesINTEL 5898, FPGAClusterAttributesINTEL 5904,
    LoopFuseINTEL 5906, MemoryAccessAliasingINTEL 5910, FPGABufferLocationINTEL 5920,
    ArbitraryPrecisionFixedPointINTEL 5922, USMStorageClassesINTEL 5935, IOPipesINTEL 5943,
    BlockingPipesALTERA 5945, FPGARegINTEL 5948, DotProductInputAll 6016,
    DotProductInput4x8BitPacked 6018, DotProduct 6019, RayCullMaskKHR 6020,
    CooperativeMatrixKHR 6022, ReplicatedCompositesEXT 6024, BitInstructions 6025,
    AtomicFloat32AddEXT 6033, AtomicFloat64AddEXT 6034, LongCompositesINTEL 6089, OptNoneINTEL 6094,
    AtomicFloat16AddEXT 6095, DebugInfoModuleINTEL 6114, SplitBarrierINTEL 6141,
    GroupUniformArithmeticKHR 6400, Shader 1, Vector16 7, Float16Buffer 8, Int64Atomics 12,
    ImageBasic 13, Pipes 17, DeviceEnqueue 19, LiteralSampler 20, GenericPointer 38, Image1D 44,
    ImageBuffer 47, NamedBarrier 59, GroupNonUniformVote 62, GroupNonUniformArithmetic 63,
    GroupNonUniformBallot 64, GroupNonUniformShuffle 65, GroupNonUniformShuffleRelative 66,
    GroupNonUniformClustered 67, GroupNonUniformQuad 68, StorageUniform16 4434,
    UniformAndStorageBuffer8BitAccess 4449, UniformTexelBufferArrayDynamicIndexing 5304,
    VectorComputeINTEL 5617, FPFastMathModeINTEL 5837, DotProductInput4x8Bit 6017,
    GroupNonUniformRotateKHR 6026, Geometry 2, Tessellation 3, ImageReadWrite 14, ImageMipmap 15,
    AtomicStorage 21, ImageGatherExtended 25, StorageImageMultisample 27,
    UniformBufferArrayDynamicIndexing 28, SampledImageArrayDynamicIndexing 29,
    StorageBufferArrayDynamicIndexing 30, StorageImageArrayDynamicIndexing 31, ClipDistance 32,
    CullDistance 33, SampleRateShading 35, SampledRect 37, InputAttachment 40, SparseResidency 41,
    MinLod 42, SampledCubeArray 45, ImageMSArray 48, StorageImageExtendedFormats 49, ImageQuery 50,
    DerivativeControl 51, InterpolationFunction 52, TransformFeedback 53,
    StorageImageReadWithoutFormat 55, StorageImageWriteWithoutFormat 56, SubgroupDispatch 58,
    PipeStorage 60, FragmentShadingRateKHR 4422, DrawParameters 4427,
    WorkgroupMemoryExplicitLayoutKHR 4428, WorkgroupMemoryExplicitLayout16BitAccessKHR 4430,
    MultiView 4439, VariablePointersStorageBuffer 4441, RayQueryProvisionalKHR 4471,
    RayQueryKHR 4472, RayTracingKHR 4479, Float16ImageAMD 5008, ImageGatherBiasLodAMD 5009,
    FragmentMaskAMD 5010, StencilExportEXT 5013, ImageReadWriteLodAMD 5015, WeakLinkageAMD 5181,
    Int64ImageEXT 5016, ShaderClockKHR 5055, FragmentFullyCoveredEXT 5265, FragmentDensityEXT 5291,
    ShaderNonUniform 5301, RuntimeDescriptorArray 5302, StorageTexelBufferArrayDynamicIndexing 5305,
    RayTracingNV 5340, RayTracingMotionBlurNV 5341, PhysicalStorageBufferAddresses 5347,
    RayTracingProvisionalKHR 5353, FragmentShaderSampleInterlockEXT 5363,
    FragmentShaderShadingRateInterlockEXT 5372, ShaderSMBuiltinsNV 5373,
    FragmentShaderPixelInterlockEXT 5378, DemoteToHelperInvocation 5379,
    IntegerFunctions2INTEL 5584, TessellationPointSize 23, GeometryPointSize 24, ImageCubeArray 34,
    ImageRect 36, GeometryStreams 54, MultiViewport 57, TensorsARM 4174,
    StorageTensorArrayDynamicIndexingEXT 4175, StorageTensorArrayNonUniformIndexingEXT 4176,
    GraphARM 4191, WorkgroupMemoryExplicitLayout8BitAccessKHR 4429, VariablePointers 4442,
    RayTraversalPrimitiveCullingKHR 4478, SampleMaskOverrideCoverageNV 5249,
    GeometryShaderPassthroughNV 5251, PerViewAttributesNV 5260,
    InputAttachmentArrayDynamicIndexing 5303, UniformBufferArrayNonUniformIndexing 5306,
    SampledImageArrayNonUniformIndexing 5307, StorageBufferArrayNonUniformIndexing 5308,
    StorageImageArrayNonUniformIndexing 5309, InputAttachmentArrayNonUniformIndexing 5310,
    UniformTexelBufferArrayNonUniformIndexing 5311, StorageTexelBufferArrayNonUniformIndexing 5312,
    ShaderViewportIndexLayerEXT 5254, ShaderViewportMaskNV 5255, ShaderStereoViewNV 5259,
    Bfloat16ConversionINTEL 6115, CacheControlsINTEL 6441, BFloat16TypeKHR 5116,
    BFloat16DotProductKHR 5117, BFloat16CooperativeMatrixKHR 5118, TensorFloat32RoundingINTEL 6425,
    MaskedGatherScatterINTEL 6427, Float8EXT 4212, Float8CooperativeMatrixEXT 4213
""", count=214)
Capability.min_version("v1.1", "SubgroupDispatch, NamedBarrier, PipeStorage")
Capability.min_version("v1.3", """
    GroupNonUniform, GroupNonUniformVote, GroupNonUniformArithmetic, GroupNonUniformBallot,
    GroupNonUniformShuffle, GroupNonUniformShuffleRelative, GroupNonUniformClustered,
    GroupNonUniformQuad
""")
Capability.min_version("v1.5", """
    ShaderLayer, ShaderViewportIndex, ShaderNonUniform, RuntimeDescriptorArray,
    InputAttachmentArrayDynamicIndexing, UniformTexelBufferArrayDynamicIndexing,
    StorageTexelBufferArrayDynamicIndexing, UniformBufferArrayNonUniformIndexing,
    SampledImageArrayNonUniformIndexing, StorageBufferArrayNonUniformIndexing,
    StorageImageArrayNonUniformIndexing, InputAttachmentArrayNonUniformIndexing,
    UniformTexelBufferArrayNonUniformIndexing, StorageTexelBufferArrayNonUniformIndexing,
    VulkanMemoryModel, VulkanMemoryModelDeviceScope
""")
Capability.min_version("v1.6", """
    UniformDecoration, DemoteToHelperInvocation, DotProductInputAll, DotProductInput4x8Bit,
    DotProductInput4x8BitPacked, DotProduct, CooperativeMatrixKHR
""")
Capability.min_version("v1.0", "ReplicatedCompositesEXT")
Capability.extensions("SPV_AMD_shader_ballot", "Groups")
Capability.extensions("SPV_ARM_tensors", """
    TensorsARM, StorageTensorArrayDynamicIndexingEXT, StorageTensorArrayNonUniformIndexingEXT
""")
Capability.extensions("SPV_ARM_graph", "GraphARM")
Capability.extensions("SPV_EXT_float8", "Float8EXT, Float8CooperativeMatrixEXT")
Capability.extensions("SPV_KHR_fragment_shading_rate", "FragmentShadingRateKHR")
Capability.extensions("SPV_KHR_shader_ballot", "SubgroupBallotKHR")
Capability.extensions("SPV_KHR_shader_draw_parameters", "DrawParameters")
Capability.extensions("SPV_KHR_workgroup_memory_explicit_layout", """
    WorkgroupMemoryExplicitLayoutKHR, WorkgroupMemoryExplicitLayout8BitAccessKHR,
    WorkgroupMemoryExplicitLayout16BitAccessKHR
""")
Capability.extensions("SPV_KHR_subgroup_vote", "SubgroupVoteKHR")
Capability.extensions("SPV_KHR_16bit_storage", """
    StorageBuffer16BitAccess, StorageUniform16, StoragePushConstant16, StorageInputOutput16
""")
Capability.extensions("SPV_KHR_device_group", "DeviceGroup")
Capability.extensions("SPV_KHR_multiview", "MultiView")
Capability.extensions(
    "SPV_KHR_variable_pointers", "VariablePointersStorageBuffer, VariablePointers")
Capability.extensions("SPV_KHR_shader_atomic_counter_ops", "AtomicStorageOps")
Capability.extensions("SPV_KHR_post_depth_coverage", "SampleMaskPostDepthCoverage")
Capability.extensions("SPV_KHR_8bit_storage", """
    StorageBuffer8BitAccess, UniformAndStorageBuffer8BitAccess, StoragePushConstant8
""")
Capability.extensions("SPV_KHR_float_controls", """
    DenormPreserve, DenormFlushToZero, SignedZeroInfNanPreserve, RoundingModeRTE, RoundingModeRTZ
""")
Capability.extensions("SPV_KHR_ray_query", "RayQueryProvisionalKHR, RayQueryKHR")
Capability.extensions("SPV_KHR_ray_query or SPV_KHR_ray_tracing", "RayTraversalPrimitiveCullingKHR")
Capability.extensions("SPV_KHR_ray_tracing", "RayTracingKHR, RayTracingProvisionalKHR")
Capability.extensions("SPV_AMD_gpu_shader_half_float_fetch", "Float16ImageAMD")
Capability.extensions("SPV_AMD_texture_gather_bias_lod", "ImageGatherBiasLodAMD")
Capability.extensions("SPV_AMD_shader_fragment_mask", "FragmentMaskAMD")
Capability.extensions("SPV_EXT_shader_stencil_export", "StencilExportEXT")
Capability.extensions("SPV_AMD_shader_image_load_store_lod", "ImageReadWriteLodAMD")
Capability.extensions("SPV_EXT_shader_image_int64", "Int64ImageEXT")
Capability.extensions("SPV_KHR_shader_clock", "ShaderClockKHR")
Capability.extensions(
    "SPV_KHR_bfloat16", "BFloat16TypeKHR, BFloat16DotProductKHR, BFloat16CooperativeMatrixKHR")
Capability.extensions("SPV_AMD_weak_linkage", "WeakLinkageAMD")
Capability.extensions("SPV_NV_sample_mask_override_coverage", "SampleMaskOverrideCoverageNV")
Capability.extensions("SPV_NV_geometry_shader_passthrough", "GeometryShaderPassthroughNV")
Capability.extensions("SPV_EXT_shader_viewport_index_layer", "ShaderViewportIndexLayerEXT")
Capability.extensions("SPV_NV_viewport_array2", "ShaderViewportMaskNV")
Capability.extensions("SPV_NV_stereo_view_rendering", "ShaderStereoViewNV")
Capability.extensions("SPV_NVX_multiview_per_view_attributes", "PerViewAttributesNV")
Capability.extensions("SPV_EXT_fragment_fully_covered", "FragmentFullyCoveredEXT")
Capability.extensions("SPV_NV_shader_image_footprint", "ImageFootprintNV")
Capability.extensions("SPV_EXT_mesh_shader", "MeshShadingEXT")
Capability.extensions(
    "SPV_KHR_fragment_shader_barycentric or SPV_NV_fragment_shader_barycentric", """
    FragmentBarycentricKHR
""")
Capability.extensions("SPV_NV_compute_shader_derivatives", """
    ComputeDerivativeGroupQuadsNV, ComputeDerivativeGroupLinearNV
""")
Capability.extensions(
    "SPV_EXT_fragment_invocation_density or SPV_NV_shading_rate", "FragmentDensityEXT")
Capability.extensions("SPV_NV_shader_subgroup_partitioned", "GroupNonUniformPartitionedNV")
Capability.extensions("SPV_NV_ray_tracing", "RayTracingNV")
Capability.extensions("SPV_NV_ray_tracing_motion_blur", "RayTracingMotionBlurNV")
Capability.extensions("SPV_EXT_physical_storage_buffer or SPV_KHR_physical_storage_buffer", """
    PhysicalStorageBufferAddresses
""")
Capability.extensions("SPV_EXT_fragment_shader_interlock", """
    FragmentShaderSampleInterlockEXT, FragmentShaderShadingRateInterlockEXT,
    FragmentShaderPixelInterlockEXT
""")
Capability.extensions("SPV_NV_shader_sm_builtins", "ShaderSMBuiltinsNV")
Capability.extensions("SPV_NV_bindless_texture", "BindlessTextureNV")
Capability.extensions("SPV_INTEL_subgroups", """
    SubgroupShuffleINTEL, SubgroupBufferBlockIOINTEL, SubgroupImageBlockIOINTEL
""")
Capability.extensions("SPV_INTEL_media_block_io", "SubgroupImageMediaBlockIOINTEL")
Capability.extensions("SPV_INTEL_float_controls2", """
    RoundToInfinityINTEL, FloatingPointModeINTEL, FunctionFloatControlINTEL
""")
Capability.extensions("SPV_INTEL_shader_integer_functions2", "IntegerFunctions2INTEL")
Capability.extensions(
    "SPV_INTEL_function_pointers", "FunctionPointersINTEL, IndirectReferencesINTEL")
Capability.extensions("SPV_INTEL_inline_assembly", "AsmINTEL")
Capability.extensions("SPV_EXT_shader_atomic_float_min_max", """
    AtomicFloat32MinMaxEXT, AtomicFloat64MinMaxEXT, AtomicFloat16MinMaxEXT
""")
Capability.extensions("SPV_INTEL_vector_compute", "VectorComputeINTEL, VectorAnyINTEL")
Capability.extensions("SPV_KHR_expect_assume", "ExpectAssumeKHR")
Capability.extensions("SPV_INTEL_device_side_avc_motion_estimation", """
    SubgroupAvcMotionEstimationINTEL, SubgroupAvcMotionEstimationIntraINTEL,
    SubgroupAvcMotionEstimationChromaINTEL
""")
Capability.extensions("SPV_INTEL_variable_length_array", "VariableLengthArrayINTEL")
Capability.extensions("SPV_INTEL_fpga_memory_attributes", "FPGAMemoryAttributesINTEL")
Capability.extensions("SPV_INTEL_fp_fast_math_mode", "FPFastMathModeINTEL")
Capability.extensions("SPV_INTEL_arbitrary_precision_integers", "ArbitraryPrecisionIntegersINTEL")
Capability.extensions(
    "SPV_INTEL_arbitrary_precision_floating_point", "ArbitraryPrecisionFloatingPointINTEL")
Capability.extensions("SPV_INTEL_unstructured_loop_controls", "UnstructuredLoopControlsINTEL")
Capability.extensions("SPV_INTEL_fpga_loop_controls", "FPGALoopControlsINTEL")
Capability.extensions(
    "SPV_INTEL_kernel_attributes", "KernelAttributesINTEL, FPGAKernelAttributesINTEL")
Capability.extensions("SPV_INTEL_fpga_memory_accesses", "FPGAMemoryAccessesINTEL")
Capability.extensions("SPV_INTEL_fpga_cluster_attributes", "FPGAClusterAttributesINTEL")
Capability.extensions("SPV_INTEL_loop_fuse", "LoopFuseINTEL")
Capability.extensions("SPV_INTEL_memory_access_aliasing", "MemoryAccessAliasingINTEL")
Capability.extensions("SPV_INTEL_fpga_buffer_location", "FPGABufferLocationINTEL")
Capability.extensions(
    "SPV_INTEL_arbitrary_precision_fixed_point", "ArbitraryPrecisionFixedPointINTEL")
Capability.extensions("SPV_INTEL_usm_storage_classes", "USMStorageClassesINTEL")
Capability.extensions("SPV_INTEL_io_pipes", "IOPipesINTEL")
Capability.extensions("SPV_ALTERA_blocking_pipes", "BlockingPipesALTERA")
Capability.extensions("SPV_INTEL_fpga_reg", "FPGARegINTEL")
Capability.extensions("SPV_KHR_integer_dot_product", """
    DotProductInputAll, DotProductInput4x8Bit, DotProductInput4x8BitPacked, DotProduct
""")
Capability.extensions("SPV_KHR_ray_cull_mask", "RayCullMaskKHR")
Capability.extensions("SPV_KHR_cooperative_matrix", "CooperativeMatrixKHR")
Capability.extensions("SPV_EXT_replicated_composites", "ReplicatedCompositesEXT")
Capability.extensions("SPV_KHR_bit_instructions", "BitInstructions")
Capability.extensions("SPV_KHR_subgroup_rotate", "GroupNonUniformRotateKHR")
Capability.extensions("SPV_EXT_shader_atomic_float_add", "AtomicFloat32AddEXT, AtomicFloat64AddEXT")
Capability.extensions("SPV_INTEL_long_composites", "LongCompositesINTEL")
Capability.extensions("SPV_INTEL_optnone", "OptNoneINTEL")
Capability.extensions("SPV_EXT_shader_atomic_float16_add", "AtomicFloat16AddEXT")
Capability.extensions("SPV_INTEL_debug_module", "DebugInfoModuleINTEL")
Capability.extensions("SPV_INTEL_bfloat16_conversion", "Bfloat16ConversionINTEL")
Capability.extensions("SPV_INTEL_split_barrier", "SplitBarrierINTEL")
Capability.extensions("SPV_KHR_uniform_group_instructions", "GroupUniformArithmeticKHR")
Capability.extensions("SPV_INTEL_tensor_float32_conversion", "TensorFloat32RoundingINTEL")
Capability.extensions("SPV_INTEL_masked_gather_scatter", "MaskedGatherScatterINTEL")
Capability.extensions("SPV_INTEL_cache_controls", "CacheControlsINTEL")


# --- SPIR-V operand kinds

AddressingModel = defs.plain_enum("AddressingModel", """
    Logical 0, Physical32 1, Physical64 2, PhysicalStorageBuffer64 5348
""")
AddressingModel.extensions(
    "SPV_EXT_physical_storage_buffer or SPV_KHR_physical_storage_buffer", "PhysicalStorageBuffer64")
AddressingModel.capabilities("Addresses", "Physical32, Physical64")
AddressingModel.capabilities("PhysicalStorageBufferAddresses", "PhysicalStorageBuffer64")

BuiltIn = defs.plain_enum("BuiltIn", """
    Position 0, PointSize 1, ClipDistance 3, CullDistance 4, VertexId 5, InstanceId 6,
    PrimitiveId 7, InvocationId 8, Layer 9, ViewportIndex 10, TessLevelOuter 11, TessLevelInner 12,
    TessCoord 13, PatchVertices 14, FragCoord 15, PointCoord 16, FrontFacing 17, SampleId 18,
    SamplePosition 19, SampleMask 20, FragDepth 22, HelperInvocation 23, NumWorkgroups 24,
    WorkgroupSize 25, WorkgroupId 26, LocalInvocationId 27, GlobalInvocationId 28,
    LocalInvocationIndex 29, WorkDim 30, GlobalSize 31, EnqueuedWorkgroupSize 32, GlobalOffset 33,
    GlobalLinearId 34, SubgroupSize 36, SubgroupMaxSize 37, NumSubgroups 38,
    NumEnqueuedSubgroups 39, SubgroupId 40, SubgroupLocalInvocationId 41, VertexIndex 42,
    InstanceIndex 43, SubgroupEqMask 4416, SubgroupGeMask 4417, SubgroupGtMask 4418,
    SubgroupLeMask 4419, SubgroupLtMask 4420, BaseVertex 4424, BaseInstance 4425, DrawIndex 4426,
    PrimitiveShadingRateKHR 4432, DeviceIndex 4438, ViewIndex 4440, ShadingRateKHR 4444,
    BaryCoordNoPerspAMD 4992, BaryCoordNoPerspCentroidAMD 4993, BaryCoordNoPerspSampleAMD 4994,
    BaryCoordSmoothAMD 4995, BaryCoordSmoothCentroidAMD 4996, BaryCoordSmoothSampleAMD 4997,
    BaryCoordPullModelAMD 4998, FragStencilRefEXT 5014, ViewportMaskNV 5253,
    SecondaryPositionNV 5257, SecondaryViewportMaskNV 5258, PositionPerViewNV 5261,
    ViewportMaskPerViewNV 5262, FullyCoveredEXT 5264, BaryCoordKHR 5286, BaryCoordNoPerspKHR 5287,
    FragSizeEXT 5292, FragInvocationCountEXT 5293, PrimitivePointIndicesEXT 5294,
    PrimitiveLineIndicesEXT 5295, PrimitiveTriangleIndicesEXT 5296, CullPrimitiveEXT 5299,
    LaunchIdKHR 5319, LaunchSizeKHR 5320, WorldRayOriginKHR 5321, WorldRayDirectionKHR 5322,
    ObjectRayOriginKHR 5323, ObjectRayDirectionKHR 5324, RayTminKHR 5325, RayTmaxKHR 5326,
    InstanceCustomIndexKHR 5327, ObjectToWorldKHR 5330, WorldToObjectKHR 5331, HitTNV 5332,
    HitKindKHR 5333, CurrentRayTimeNV 5334, IncomingRayFlagsKHR 5351, RayGeometryIndexKHR 5352,
    WarpsPerSMNV 5374, SMCountNV 5375, WarpIDNV 5376, SMIDNV 5377, CullMaskKHR 6021
""", count=96)
BuiltIn.min_version(
    "v1.3", "SubgroupEqMask, SubgroupGeMask, SubgroupGtMask, SubgroupLeMask, SubgroupLtMask")
BuiltIn.extensions("SPV_KHR_shader_draw_parameters", "BaseVertex, BaseInstance")
BuiltIn.extensions("SPV_KHR_shader_draw_parameters or SPV_EXT_mesh_shader", "DrawIndex")
BuiltIn.extensions("SPV_KHR_fragment_shading_rate", "PrimitiveShadingRateKHR, ShadingRateKHR")
BuiltIn.extensions("SPV_KHR_device_group", "DeviceIndex")
BuiltIn.extensions("SPV_KHR_multiview", "ViewIndex")
BuiltIn.extensions("SPV_AMD_shader_explicit_vertex_parameter", """
    BaryCoordNoPerspAMD, BaryCoordNoPerspCentroidAMD, BaryCoordNoPerspSampleAMD, BaryCoordSmoothAMD,
    BaryCoordSmoothCentroidAMD, BaryCoordSmoothSampleAMD, BaryCoordPullModelAMD
""")
BuiltIn.extensions("SPV_EXT_shader_stencil_export", "FragStencilRefEXT")
BuiltIn.extensions("SPV_NV_viewport_array2", "ViewportMaskNV")
BuiltIn.extensions("SPV_NV_stereo_view_rendering", "SecondaryPositionNV, SecondaryViewportMaskNV")
BuiltIn.extensions(
    "SPV_NVX_multiview_per_view_attributes", "PositionPerViewNV, ViewportMaskPerViewNV")
BuiltIn.extensions("SPV_EXT_fragment_fully_covered", "FullyCoveredEXT")
BuiltIn.extensions("SPV_KHR_fragment_shader_barycentric or SPV_NV_fragment_shader_barycentric", """
    BaryCoordKHR, BaryCoordNoPerspKHR
""")
BuiltIn.extensions("SPV_EXT_fragment_invocation_density or SPV_NV_shading_rate", """
    FragSizeEXT, FragInvocationCountEXT
""")
BuiltIn.extensions("SPV_EXT_mesh_shader", """
    PrimitivePointIndicesEXT, PrimitiveLineIndicesEXT, PrimitiveTriangleIndicesEXT, CullPrimitiveEXT
""")
BuiltIn.extensions("SPV_KHR_ray_tracing or SPV_NV_ray_tracing", """
    LaunchIdKHR, LaunchSizeKHR, WorldRayOriginKHR, WorldRayDirectionKHR, ObjectRayOriginKHR,
    ObjectRayDirectionKHR, RayTminKHR, RayTmaxKHR, InstanceCustomIndexKHR, ObjectToWorldKHR,
    WorldToObjectKHR, HitKindKHR, IncomingRayFlagsKHR
""")
BuiltIn.extensions("SPV_NV_ray_tracing", "HitTNV")
BuiltIn.extensions("SPV_NV_ray_tracing_motion_blur", "CurrentRayTimeNV")
BuiltIn.extensions("SPV_KHR_ray_tracing", "RayGeometryIndexKHR")
BuiltIn.extensions("SPV_NV_shader_sm_builtins", "WarpsPerSMNV, SMCountNV, WarpIDNV, SMIDNV")
BuiltIn.extensions("SPV_KHR_ray_cull_mask", "CullMaskKHR")
BuiltIn.capabilities("Shader", """
    Position, PointSize, VertexId, InstanceId, FragCoord, PointCoord, FrontFacing, SampleMask,
    FragDepth, HelperInvocation, VertexIndex, InstanceIndex
""")
BuiltIn.capabilities("ClipDistance", "ClipDistance")
BuiltIn.capabilities("CullDistance", "CullDistance")
BuiltIn.capabilities(
    "Geometry or RayTracingKHR or RayTracingNV or MeshShadingEXT or Tessellation", "PrimitiveId")
BuiltIn.capabilities("Geometry or Tessellation", "InvocationId")
BuiltIn.capabilities(
    "Geometry or MeshShadingEXT or ShaderLayer or ShaderViewportIndexLayerEXT", "Layer")
BuiltIn.capabilities(
    "MeshShadingEXT or MultiViewport or ShaderViewportIndex or ShaderViewportIndexLayerEXT", """
    ViewportIndex
""")
BuiltIn.capabilities("Tessellation", "TessLevelOuter, TessLevelInner, TessCoord, PatchVertices")
BuiltIn.capabilities("SampleRateShading", "SampleId, SamplePosition")
BuiltIn.capabilities("Kernel", """
    WorkDim, GlobalSize, EnqueuedWorkgroupSize, GlobalOffset, GlobalLinearId, SubgroupMaxSize,
    NumEnqueuedSubgroups
""")
BuiltIn.capabilities(
    "GroupNonUniform or Kernel or SubgroupBallotKHR", "SubgroupSize, SubgroupLocalInvocationId")
BuiltIn.capabilities("GroupNonUniform or Kernel", "NumSubgroups, SubgroupId")
BuiltIn.capabilities("GroupNonUniformBallot or SubgroupBallotKHR", """
    SubgroupEqMask, SubgroupGeMask, SubgroupGtMask, SubgroupLeMask, SubgroupLtMask
""")
BuiltIn.capabilities("DrawParameters", "BaseVertex, BaseInstance")
BuiltIn.capabilities("DrawParameters or MeshShadingEXT", "DrawIndex")
BuiltIn.capabilities("FragmentShadingRateKHR", "PrimitiveShadingRateKHR, ShadingRateKHR")
BuiltIn.capabilities("DeviceGroup", "DeviceIndex")
BuiltIn.capabilities("MultiView", "ViewIndex")
BuiltIn.capabilities("StencilExportEXT", "FragStencilRefEXT")
BuiltIn.capabilities("ShaderViewportMaskNV", "ViewportMaskNV")
BuiltIn.capabilities("ShaderStereoViewNV", "SecondaryPositionNV, SecondaryViewportMaskNV")
BuiltIn.capabilities("PerViewAttributesNV", "PositionPerViewNV, ViewportMaskPerViewNV")
BuiltIn.capabilities("FragmentFullyCoveredEXT", "FullyCoveredEXT")
BuiltIn.capabilities("FragmentBarycentricKHR", "BaryCoordKHR, BaryCoordNoPerspKHR")
BuiltIn.capabilities("FragmentDensityEXT", "FragSizeEXT, FragInvocationCountEXT")
BuiltIn.capabilities("MeshShadingEXT", """
    PrimitivePointIndicesEXT, PrimitiveLineIndicesEXT, PrimitiveTriangleIndicesEXT, CullPrimitiveEXT
""")
BuiltIn.capabilities("RayTracingKHR or RayTracingNV", """
    LaunchIdKHR, LaunchSizeKHR, WorldRayOriginKHR, WorldRayDirectionKHR, ObjectRayOriginKHR,
    ObjectRayDirectionKHR, RayTminKHR, RayTmaxKHR, InstanceCustomIndexKHR, ObjectToWorldKHR,
    WorldToObjectKHR, HitKindKHR, IncomingRayFlagsKHR
""")
BuiltIn.capabilities("RayTracingNV", "HitTNV")
BuiltIn.capabilities("RayTracingMotionBlurNV", "CurrentRayTimeNV")
BuiltIn.capabilities("RayTracingKHR", "RayGeometryIndexKHR")
BuiltIn.capabilities("ShaderSMBuiltinsNV", "WarpsPerSMNV, SMCountNV, WarpIDNV, SMIDNV")
BuiltIn.capabilities("RayCullMaskKHR", "CullMaskKHR")

Decoration = defs.plain_enum("Decoration", """
    RelaxedPrecision 0, SpecId 1, Block 2, BufferBlock 3, RowMajor 4, ColMajor 5, ArrayStride 6,
    MatrixStride 7, GLSLShared 8, GLSLPacked 9, CPacked 10, BuiltIn 11, NoPerspective 13, Flat 14,
    Patch 15, Centroid 16, Sample 17, Invariant 18, Restrict 19, Aliased 20, Volatile 21,
    Constant 22, Coherent 23, NonWritable 24, NonReadable 25, Uniform 26, UniformId 27,
    SaturatedConversion 28, Stream 29, Location 30, Component 31, Index 32, Binding 33,
    DescriptorSet 34, Offset 35, XfbBuffer 36, XfbStride 37, FuncParamAttr 38, FPRoundingMode 39,
    FPFastMathMode 40, LinkageAttributes 41, NoContraction 42, InputAttachmentIndex 43,
    Alignment 44, MaxByteOffset 45, AlignmentId 46, MaxByteOffsetId 47, NoSignedWrap 4469,
    NoUnsignedWrap 4470, ExplicitInterpAMD 4999, OverrideCoverageNV 5248, PassthroughNV 5250,
    ViewportRelativeNV 5252, SecondaryViewportRelativeNV 5256, PerPrimitiveEXT 5271,
    PerVertexKHR 5285, NonUniform 5300, RestrictPointer 5355, AliasedPointer 5356,
    BindlessSamplerNV 5398, BindlessImageNV 5399, BoundSamplerNV 5400, BoundImageNV 5401,
    SIMTCallINTEL 5599, ReferencedIndirectlyINTEL 5602, ClobberINTEL 5607, SideEffectsINTEL 5608,
    VectorComputeVariableINTEL 5624, FuncParamIOKindINTEL 5625, VectorComputeFunctionINTEL 5626,
    StackCallINTEL 5627, GlobalVariableOffsetINTEL 5628, CounterBuffer 5634, UserSemantic 5635,
    UserTypeGOOGLE 5636, FunctionRoundingModeINTEL 5822, FunctionDenormModeINTEL 5823,
    RegisterINTEL 5825, MemoryINTEL 5826, NumbanksINTEL 5827, BankwidthINTEL 5828,
    MaxPrivateCopiesINTEL 5829, SinglepumpINTEL 5830, DoublepumpINTEL 5831, MaxReplicatesINTEL 5832,
    SimpleDualPortINTEL 5833, MergeINTEL 5834, BankBitsINTEL 5835, ForcePow2DepthINTEL 5836,
    BurstCoalesceINTEL 5899, CacheSizeINTEL 5900, DontStaticallyCoalesceINTEL 5901,
    PrefetchINTEL 5902, StallEnableINTEL 5905, FuseLoopsInFunctionINTEL 5907, AliasScopeINTEL 5914,
    NoAliasINTEL 5915, BufferLocationINTEL 5921, IOPipeStorageINTEL 5944,
    FunctionFloatingPointModeINTEL 6080, SingleElementVectorINTEL 6085,
    VectorComputeCallableFunctionINTEL 6087, MediaBlockIOINTEL 6140, CacheControlLoadINTEL 6442,
    CacheControlStoreINTEL 6443
""", count=105)
Decoration.min_version("v1.4", "UniformId, CounterBuffer, UserSemantic")
Decoration.min_version("v1.1", "MaxByteOffset")
Decoration.min_version("v1.2", "AlignmentId, MaxByteOffsetId")
Decoration.min_version("v1.5", "NonUniform")
Decoration.max_version("v1.3", "BufferBlock")
Decoration.extensions("SPV_KHR_no_integer_wrap_decoration", "NoSignedWrap, NoUnsignedWrap")
Decoration.extensions("SPV_AMD_shader_explicit_vertex_parameter", "ExplicitInterpAMD")
Decoration.extensions("SPV_NV_sample_mask_override_coverage", "OverrideCoverageNV")
Decoration.extensions("SPV_NV_geometry_shader_passthrough", "PassthroughNV")
Decoration.extensions("SPV_NV_stereo_view_rendering", "SecondaryViewportRelativeNV")
Decoration.extensions("SPV_EXT_mesh_shader", "PerPrimitiveEXT")
Decoration.extensions(
    "SPV_KHR_fragment_shader_barycentric or SPV_NV_fragment_shader_barycentric", "PerVertexKHR")
Decoration.extensions("SPV_EXT_physical_storage_buffer or SPV_KHR_physical_storage_buffer", """
    RestrictPointer, AliasedPointer
""")
Decoration.extensions("SPV_INTEL_function_pointers", "ReferencedIndirectlyINTEL")
Decoration.extensions("SPV_GOOGLE_user_type", "UserTypeGOOGLE")
Decoration.extensions("SPV_INTEL_fpga_memory_attributes", """
    RegisterINTEL, MemoryINTEL, NumbanksINTEL, BankwidthINTEL, MaxPrivateCopiesINTEL,
    SinglepumpINTEL, DoublepumpINTEL, MaxReplicatesINTEL, SimpleDualPortINTEL, MergeINTEL,
    BankBitsINTEL, ForcePow2DepthINTEL
""")
Decoration.capabilities("Shader", """
    RelaxedPrecision, Block, BufferBlock, ArrayStride, GLSLShared, GLSLPacked, NoPerspective, Flat,
    Centroid, Invariant, Location, Component, Index, Binding, DescriptorSet, Offset, NoContraction
""")
Decoration.capabilities("Kernel or Shader", "SpecId")
Decoration.capabilities("Matrix", "RowMajor, ColMajor, MatrixStride")
Decoration.capabilities("Kernel", """
    CPacked, Constant, SaturatedConversion, FuncParamAttr, FPFastMathMode, Alignment, AlignmentId
""")
Decoration.capabilities("Tessellation", "Patch")
Decoration.capabilities("SampleRateShading", "Sample")
Decoration.capabilities("Shader or UniformDecoration", "Uniform, UniformId")
Decoration.capabilities("GeometryStreams", "Stream")
Decoration.capabilities("TransformFeedback", "XfbBuffer, XfbStride")
Decoration.capabilities("Linkage", "LinkageAttributes")
Decoration.capabilities("InputAttachment", "InputAttachmentIndex")
Decoration.capabilities("Addresses", "MaxByteOffset, MaxByteOffsetId")
Decoration.capabilities("SampleMaskOverrideCoverageNV", "OverrideCoverageNV")
Decoration.capabilities("GeometryShaderPassthroughNV", "PassthroughNV")
Decoration.capabilities("ShaderViewportMaskNV", "ViewportRelativeNV")
Decoration.capabilities("ShaderStereoViewNV", "SecondaryViewportRelativeNV")
Decoration.capabilities("MeshShadingEXT", "PerPrimitiveEXT")
Decoration.capabilities("FragmentBarycentricKHR", "PerVertexKHR")
Decoration.capabilities("ShaderNonUniform", "NonUniform")
Decoration.capabilities("PhysicalStorageBufferAddresses", "RestrictPointer, AliasedPointer")
Decoration.capabilities(
    "BindlessTextureNV", "BindlessSamplerNV, BindlessImageNV, BoundSamplerNV, BoundImageNV")
Decoration.capabilities("VectorComputeINTEL", """
    SIMTCallINTEL, VectorComputeVariableINTEL, FuncParamIOKindINTEL, VectorComputeFunctionINTEL,
    StackCallINTEL, GlobalVariableOffsetINTEL, SingleElementVectorINTEL,
    VectorComputeCallableFunctionINTEL, MediaBlockIOINTEL
""")
Decoration.capabilities("IndirectReferencesINTEL", "ReferencedIndirectlyINTEL")
Decoration.capabilities("AsmINTEL", "ClobberINTEL, SideEffectsINTEL")
Decoration.capabilities("FunctionFloatControlINTEL", """
    FunctionRoundingModeINTEL, FunctionDenormModeINTEL, FunctionFloatingPointModeINTEL
""")
Decoration.capabilities("FPGAMemoryAttributesINTEL", """
    RegisterINTEL, MemoryINTEL, NumbanksINTEL, BankwidthINTEL, MaxPrivateCopiesINTEL,
    SinglepumpINTEL, DoublepumpINTEL, MaxReplicatesINTEL, SimpleDualPortINTEL, MergeINTEL,
    BankBitsINTEL, ForcePow2DepthINTEL
""")
Decoration.capabilities("FPGAMemoryAccessesINTEL", """
    BurstCoalesceINTEL, CacheSizeINTEL, DontStaticallyCoalesceINTEL, PrefetchINTEL
""")
Decoration.capabilities("FPGAClusterAttributesINTEL", "StallEnableINTEL")
Decoration.capabilities("LoopFuseINTEL", "FuseLoopsInFunctionINTEL")
Decoration.capabilities("MemoryAccessAliasingINTEL", "AliasScopeINTEL, NoAliasINTEL")
Decoration.capabilities("FPGABufferLocationINTEL", "BufferLocationINTEL")
Decoration.capabilities("IOPipesINTEL", "IOPipeStorageINTEL")
Decoration.capabilities("CacheControlsINTEL", "CacheControlLoadINTEL, CacheControlStoreINTEL")

Dim = defs.plain_enum("Dim", """
    Dim1D 0, Dim2D 1, Dim3D 2, Cube 3, Rect 4, Buffer 5, SubpassData 6
""")
Dim.capabilities("Image1D or Sampled1D", "Dim1D")
Dim.capabilities("ImageMSArray or Kernel or Shader", "Dim2D")
Dim.capabilities("ImageCubeArray or Shader", "Cube")
Dim.capabilities("ImageRect or SampledRect", "Rect")
Dim.capabilities("ImageBuffer or SampledBuffer", "Buffer")
Dim.capabilities("InputAttachment", "SubpassData")

ExecutionMode = defs.plain_enum("ExecutionMode", """
    Invocations 0, SpacingEqual 1, SpacingFractionalEven 2, SpacingFractionalOdd 3, VertexOrderCw 4,
    VertexOrderCcw 5, PixelCenterInteger 6, OriginUpperLeft 7, OriginLowerLeft 8,
    EarlyFragmentTests 9, PointMode 10, Xfb 11, DepthReplacing 12, DepthGreater 14, DepthLess 15,
    DepthUnchanged 16, LocalSize 17, LocalSizeHint 18, InputPoints 19, InputLines 20,
    InputLinesAdjacency 21, Triangles 22, InputTrianglesAdjacency 23, Quads 24, Isolines 25,
    OutputVertices 26, OutputPoints 27, OutputLineStrip 28, OutputTriangleStrip 29, VecTypeHint 30,
    ContractionOff 31, Initializer 33, Finalizer 34, SubgroupSize 35, SubgroupsPerWorkgroup 36,
    SubgroupsPerWorkgroupId 37, LocalSizeId 38, LocalSizeHintId 39,
    SubgroupUniformControlFlowKHR 4421, PostDepthCoverage 4446, DenormPreserve 4459,
    DenormFlushToZero 4460, SignedZeroInfNanPreserve 4461, RoundingModeRTE 4462,
    RoundingModeRTZ 4463, EarlyAndLateFragmentTestsAMD 5017, StencilRefReplacingEXT 5027,
    StencilRefUnchangedFrontAMD 5079, StencilRefGreaterFrontAMD 5080, StencilRefLessFrontAMD 5081,
    StencilRefUnchangedBackAMD 5082, StencilRefGreaterBackAMD 5083, StencilRefLessBackAMD 5084,
    OutputLinesEXT 5269, OutputPrimitivesEXT 5270, DerivativeGroupQuadsNV 5289,
    DerivativeGroupLinearNV 5290, OutputTrianglesEXT 5298, PixelInterlockOrderedEXT 5366,
    PixelInterlockUnorderedEXT 5367, SampleInterlockOrderedEXT 5368,
    SampleInterlockUnorderedEXT 5369, ShadingRateInterlockOrderedEXT 5370,
    ShadingRateInterlockUnorderedEXT 5371, SharedLocalMemorySizeINTEL 5618,
    RoundingModeRTPINTEL 5620, RoundingModeRTNINTEL 5621, FloatingPointModeALTINTEL 5622,
    FloatingPointModeIEEEINTEL 5623, MaxWorkgroupSizeINTEL 5893, MaxWorkDimINTEL 5894,
    NoGlobalOffsetINTEL 5895, NumSIMDWorkitemsINTEL 5896, SchedulerTargetFmaxMhzINTEL 5903,
    StreamingInterfaceINTEL 6154, NamedBarrierCountINTEL 6417
""", count=76)
ExecutionMode.min_version("v1.1", "Initializer, Finalizer, SubgroupSize, SubgroupsPerWorkgroup")
ExecutionMode.min_version("v1.2", "SubgroupsPerWorkgroupId, LocalSizeId, LocalSizeHintId")
ExecutionMode.extensions("SPV_KHR_subgroup_uniform_control_flow", "SubgroupUniformControlFlowKHR")
ExecutionMode.extensions("SPV_KHR_post_depth_coverage", "PostDepthCoverage")
ExecutionMode.extensions("SPV_KHR_float_controls", """
    DenormPreserve, DenormFlushToZero, SignedZeroInfNanPreserve, RoundingModeRTE, RoundingModeRTZ
""")
ExecutionMode.extensions(
    "SPV_AMD_shader_early_and_late_fragment_tests", "EarlyAndLateFragmentTestsAMD")
ExecutionMode.extensions("SPV_EXT_shader_stencil_export", "StencilRefReplacingEXT")
ExecutionMode.extensions(
    "SPV_AMD_shader_early_and_late_fragment_tests or SPV_EXT_shader_stencil_export", """
    StencilRefUnchangedFrontAMD, StencilRefGreaterFrontAMD, StencilRefLessFrontAMD,
    StencilRefUnchangedBackAMD, StencilRefGreaterBackAMD, StencilRefLessBackAMD
""")
ExecutionMode.extensions(
    "SPV_EXT_mesh_shader", "OutputLinesEXT, OutputPrimitivesEXT, OutputTrianglesEXT")
ExecutionMode.extensions(
    "SPV_NV_compute_shader_derivatives", "DerivativeGroupQuadsNV, DerivativeGroupLinearNV")
ExecutionMode.extensions("SPV_EXT_fragment_shader_interlock", """
    PixelInterlockOrderedEXT, PixelInterlockUnorderedEXT, SampleInterlockOrderedEXT,
    SampleInterlockUnorderedEXT, ShadingRateInterlockOrderedEXT, ShadingRateInterlockUnorderedEXT
""")
ExecutionMode.extensions("SPV_INTEL_kernel_attributes", """
    MaxWorkgroupSizeINTEL, MaxWorkDimINTEL, NoGlobalOffsetINTEL, NumSIMDWorkitemsINTEL
""")
ExecutionMode.capabilities("Geometry", """
    Invocations, InputPoints, InputLines, InputLinesAdjacency, InputTrianglesAdjacency,
    OutputLineStrip, OutputTriangleStrip
""")
ExecutionMode.capabilities("Tessellation", """
    SpacingEqual, SpacingFractionalEven, SpacingFractionalOdd, VertexOrderCw, VertexOrderCcw,
    PointMode, Quads, Isolines
""")
ExecutionMode.capabilities("Shader", """
    PixelCenterInteger, OriginUpperLeft, OriginLowerLeft, EarlyFragmentTests, DepthReplacing,
    DepthGreater, DepthLess, DepthUnchanged, SubgroupUniformControlFlowKHR,
    EarlyAndLateFragmentTestsAMD
""")
ExecutionMode.capabilities("TransformFeedback", "Xfb")
ExecutionMode.capabilities(
    "Kernel", "LocalSizeHint, VecTypeHint, ContractionOff, Initializer, Finalizer, LocalSizeHintId")
ExecutionMode.capabilities("Geometry or Tessellation", "Triangles")
ExecutionMode.capabilities("Geometry or MeshShadingEXT or Tessellation", "OutputVertices")
ExecutionMode.capabilities("Geometry or MeshShadingEXT", "OutputPoints")
ExecutionMode.capabilities(
    "SubgroupDispatch", "SubgroupSize, SubgroupsPerWorkgroup, SubgroupsPerWorkgroupId")
ExecutionMode.capabilities("SampleMaskPostDepthCoverage", "PostDepthCoverage")
ExecutionMode.capabilities("DenormPreserve", "DenormPreserve")
ExecutionMode.capabilities("DenormFlushToZero", "DenormFlushToZero")
ExecutionMode.capabilities("SignedZeroInfNanPreserve", "SignedZeroInfNanPreserve")
ExecutionMode.capabilities("RoundingModeRTE", "RoundingModeRTE")
ExecutionMode.capabilities("RoundingModeRTZ", "RoundingModeRTZ")
ExecutionMode.capabilities("StencilExportEXT", """
    StencilRefReplacingEXT, StencilRefUnchangedFrontAMD, StencilRefGreaterFrontAMD,
    StencilRefLessFrontAMD, StencilRefUnchangedBackAMD, StencilRefGreaterBackAMD,
    StencilRefLessBackAMD
""")
ExecutionMode.capabilities(
    "MeshShadingEXT", "OutputLinesEXT, OutputPrimitivesEXT, OutputTrianglesEXT")
ExecutionMode.capabilities("ComputeDerivativeGroupQuadsNV", "DerivativeGroupQuadsNV")
ExecutionMode.capabilities("ComputeDerivativeGroupLinearNV", "DerivativeGroupLinearNV")
ExecutionMode.capabilities(
    "FragmentShaderPixelInterlockEXT", "PixelInterlockOrderedEXT, PixelInterlockUnorderedEXT")
ExecutionMode.capabilities(
    "FragmentShaderSampleInterlockEXT", "SampleInterlockOrderedEXT, SampleInterlockUnorderedEXT")
ExecutionMode.capabilities("FragmentShaderShadingRateInterlockEXT", """
    ShadingRateInterlockOrderedEXT, ShadingRateInterlockUnorderedEXT
""")
ExecutionMode.capabilities(
    "VectorComputeINTEL", "SharedLocalMemorySizeINTEL, NamedBarrierCountINTEL")
ExecutionMode.capabilities("RoundToInfinityINTEL", """
    RoundingModeRTPINTEL, RoundingModeRTNINTEL, FloatingPointModeALTINTEL,
    FloatingPointModeIEEEINTEL
""")
ExecutionMode.capabilities(
    "KernelAttributesINTEL", "MaxWorkgroupSizeINTEL, MaxWorkDimINTEL, NoGlobalOffsetINTEL")
ExecutionMode.capabilities("FPGAKernelAttributesINTEL", """
    NumSIMDWorkitemsINTEL, SchedulerTargetFmaxMhzINTEL, StreamingInterfaceINTEL
""")

ExecutionModel = defs.plain_enum("ExecutionModel", """
    Vertex 0, TessellationControl 1, TessellationEvaluation 2, Geometry 3, Fragment 4, GLCompute 5,
    Kernel 6, RayGenerationKHR 5313, IntersectionKHR 5314, AnyHitKHR 5315, ClosestHitKHR 5316,
    MissKHR 5317, CallableKHR 5318, TaskEXT 5364, MeshEXT 5365
""")
ExecutionModel.capabilities("Shader", "Vertex, Fragment, GLCompute")
ExecutionModel.capabilities("Tessellation", "TessellationControl, TessellationEvaluation")
ExecutionModel.capabilities("Geometry", "Geometry")
ExecutionModel.capabilities("Kernel", "Kernel")
ExecutionModel.capabilities("RayTracingKHR or RayTracingNV", """
    RayGenerationKHR, IntersectionKHR, AnyHitKHR, ClosestHitKHR, MissKHR, CallableKHR
""")
ExecutionModel.capabilities("MeshShadingEXT", "TaskEXT, MeshEXT")

FPEncoding = defs.plain_enum("FPEncoding", """
    BFloat16KHR 0, Float8E4M3EXT 4214, Float8E5M2EXT 4215
""")
FPEncoding.capabilities("BFloat16TypeKHR", "BFloat16KHR")
FPEncoding.capabilities("Float8EXT", "Float8E4M3EXT, Float8E5M2EXT")

FPRoundingMode = defs.plain_enum("FPRoundingMode", """
    RTE 0, RTZ 1, RTP 2, RTN 3
""")

FunctionControl = defs.bit_enum("FunctionControl", """
    Inline 0x1, DontInline 0x2, Pure 0x4, Const 0x8, OptNoneINTEL 0x10000
""", mask=0x1000F)
FunctionControl.capabilities("OptNoneINTEL", "OptNoneINTEL")

GroupOperation = defs.plain_enum("GroupOperation", """
    Reduce 0, InclusiveScan 1, ExclusiveScan 2, ClusteredReduce 3, PartitionedReduceNV 6,
    PartitionedInclusiveScanNV 7, PartitionedExclusiveScanNV 8
""")
GroupOperation.min_version("v1.3", "ClusteredReduce")
GroupOperation.extensions("SPV_NV_shader_subgroup_partitioned", """
    PartitionedReduceNV, PartitionedInclusiveScanNV, PartitionedExclusiveScanNV
""")
GroupOperation.capabilities("GroupNonUniformArithmetic or GroupNonUniformBallot or Kernel", """
    Reduce, InclusiveScan, ExclusiveScan
""")
GroupOperation.capabilities("GroupNonUniformClustered", "ClusteredReduce")
GroupOperation.capabilities("GroupNonUniformPartitionedNV", """
    PartitionedReduceNV, PartitionedInclusiveScanNV, PartitionedExclusiveScanNV
""")

ImageFormat = defs.plain_enum("ImageFormat", """
    Unknown 0, Rgba32f 1, Rgba16f 2, R32f 3, Rgba8 4, Rgba8Snorm 5, Rg32f 6, Rg16f 7,
    R11fG11fB10f 8, R16f 9, Rgba16 10, Rgb10A2 11, Rg16 12, Rg8 13, R16 14, R8 15, Rgba16Snorm 16,
    Rg16Snorm 17, Rg8Snorm 18, R16Snorm 19, R8Snorm 20, Rgba32i 21, Rgba16i 22, Rgba8i 23, R32i 24,
    Rg32i 25, Rg16i 26, Rg8i 27, R16i 28, R8i 29, Rgba32ui 30, Rgba16ui 31, Rgba8ui 32, R32ui 33,
    Rgb10a2ui 34, Rg32ui 35, Rg16ui 36, Rg8ui 37, R16ui 38, R8ui 39, R64ui 40, R64i 41
""")
ImageFormat.capabilities("Shader", """
    Rgba32f, Rgba16f, R32f, Rgba8, Rgba8Snorm, Rgba32i, Rgba16i, Rgba8i, R32i, Rgba32ui, Rgba16ui,
    Rgba8ui, R32ui
""")
ImageFormat.capabilities("StorageImageExtendedFormats", """
    Rg32f, Rg16f, R11fG11fB10f, R16f, Rgba16, Rgb10A2, Rg16, Rg8, R16, R8, Rgba16Snorm, Rg16Snorm,
    Rg8Snorm, R16Snorm, R8Snorm, Rg32i, Rg16i, Rg8i, R16i, R8i, Rgb10a2ui, Rg32ui, Rg16ui, Rg8ui,
    R16ui, R8ui
""")
ImageFormat.capabilities("Int64ImageEXT", "R64ui, R64i")

ImageOperands = defs.bit_enum("ImageOperands", """
    Bias 0x1, Lod 0x2, Grad 0x4, ConstOffset 0x8, Offset 0x10, ConstOffsets 0x20, Sample 0x40,
    MinLod 0x80, MakeTexelAvailable 0x100, MakeTexelVisible 0x200, NonPrivateTexel 0x400,
    VolatileTexel 0x800, SignExtend 0x1000, Offsets 0x10000, ZeroExtend 0x2000, Nontemporal 0x4000
""", mask=0x17FFF)
ImageOperands.min_version(
    "v1.5", "MakeTexelAvailable, MakeTexelVisible, NonPrivateTexel, VolatileTexel")
ImageOperands.min_version("v1.4", "SignExtend, ZeroExtend")
ImageOperands.min_version("v1.6", "Nontemporal")
ImageOperands.capabilities("Shader", "Bias")
ImageOperands.capabilities("ImageGatherExtended", "Offset, ConstOffsets")
ImageOperands.capabilities("MinLod", "MinLod")
ImageOperands.capabilities(
    "VulkanMemoryModel", "MakeTexelAvailable, MakeTexelVisible, NonPrivateTexel, VolatileTexel")

LinkageType = defs.plain_enum("LinkageType", """
    Export 0, Import 1, LinkOnceODR 2, Weak 3
""")
LinkageType.extensions("SPV_KHR_linkonce_odr", "LinkOnceODR")
LinkageType.extensions("SPV_AMD_weak_linkage", "Weak")
LinkageType.capabilities("Linkage", "Export, Import, LinkOnceODR")
LinkageType.capabilities("WeakLinkageAMD", "Weak")

LoopControl = defs.bit_enum("LoopControl", """
    Unroll 0x1, DontUnroll 0x2, DependencyInfinite 0x4, DependencyLength 0x8, MinIterations 0x10,
    MaxIterations 0x20, IterationMultiple 0x40, PeelCount 0x80, PartialCount 0x100,
    InitiationIntervalINTEL 0x10000, LoopCoalesceINTEL 0x100000, MaxConcurrencyINTEL 0x20000,
    MaxInterleavingINTEL 0x200000, DependencyArrayINTEL 0x40000, SpeculatedIterationsINTEL 0x400000,
    PipelineEnableINTEL 0x80000, NoFusionINTEL 0x800000
""", mask=0xFF01FF)
LoopControl.min_version("v1.1", "DependencyInfinite, DependencyLength")
LoopControl.min_version(
    "v1.4", "MinIterations, MaxIterations, IterationMultiple, PeelCount, PartialCount")
LoopControl.extensions("SPV_INTEL_fpga_loop_controls", """
    InitiationIntervalINTEL, MaxConcurrencyINTEL, DependencyArrayINTEL, PipelineEnableINTEL,
    LoopCoalesceINTEL, MaxInterleavingINTEL, SpeculatedIterationsINTEL, NoFusionINTEL
""")
LoopControl.capabilities("FPGALoopControlsINTEL", """
    InitiationIntervalINTEL, MaxConcurrencyINTEL, DependencyArrayINTEL, PipelineEnableINTEL,
    LoopCoalesceINTEL, MaxInterleavingINTEL, SpeculatedIterationsINTEL, NoFusionINTEL
""")

MemoryAccess = defs.bit_enum("MemoryAccess", """
    Volatile 0x1, Aligned 0x2, Nontemporal 0x4, MakePointerAvailable 0x8, MakePointerVisible 0x10,
    NonPrivatePointer 0x20, AliasScopeINTELMask 0x10000, NoAliasINTELMask 0x20000
""", mask=0x3003F)
MemoryAccess.min_version("v1.5", "MakePointerAvailable, MakePointerVisible, NonPrivatePointer")
MemoryAccess.extensions("SPV_INTEL_memory_access_aliasing", "AliasScopeINTELMask, NoAliasINTELMask")
MemoryAccess.capabilities(
    "VulkanMemoryModel", "MakePointerAvailable, MakePointerVisible, NonPrivatePointer")
MemoryAccess.capabilities("MemoryAccessAliasingINTEL", "AliasScopeINTELMask, NoAliasINTELMask")

MemoryModel = defs.plain_enum("MemoryModel", """
    Simple 0, GLSL450 1, OpenCL 2, Vulkan 3
""")
MemoryModel.extensions("SPV_KHR_vulkan_memory_model", "Vulkan")
MemoryModel.capabilities("Shader", "Simple, GLSL450")
MemoryModel.capabilities("Kernel", "OpenCL")
MemoryModel.capabilities("VulkanMemoryModel", "Vulkan")

MemorySemantics = defs.bit_enum("MemorySemantics", """
    Acquire 0x2, Release 0x4, AcquireRelease 0x8, SequentiallyConsistent 0x10, UniformMemory 0x40,
    SubgroupMemory 0x80, WorkgroupMemory 0x100, CrossWorkgroupMemory 0x200,
    AtomicCounterMemory 0x400, ImageMemory 0x800, OutputMemory 0x1000, MakeAvailable 0x2000,
    MakeVisible 0x4000, Volatile 0x8000
""", mask=0xFFDE)
MemorySemantics.min_version("v1.5", "OutputMemory, MakeAvailable, MakeVisible")
MemorySemantics.extensions("SPV_KHR_vulkan_memory_model", "Volatile")
MemorySemantics.capabilities("Shader", "UniformMemory")
MemorySemantics.capabilities("AtomicStorage", "AtomicCounterMemory")
MemorySemantics.capabilities(
    "VulkanMemoryModel", "OutputMemory, MakeAvailable, MakeVisible, Volatile")

Scope = defs.plain_enum("Scope", """
    CrossDevice 0, Device 1, Workgroup 2, Subgroup 3, Invocation 4, QueueFamily 5, ShaderCallKHR 6
""")
Scope.min_version("v1.5", "QueueFamily")
Scope.capabilities("VulkanMemoryModel", "QueueFamily")
Scope.capabilities("RayTracingKHR", "ShaderCallKHR")

SelectionControl = defs.bit_enum("SelectionControl", """
    Flatten 0x1, DontFlatten 0x2
""", mask=0x3)

StorageClass = defs.plain_enum("StorageClass", """
    UniformConstant 0, Input 1, Uniform 2, Output 3, Workgroup 4, CrossWorkgroup 5, Private 6,
    Function 7, Generic 8, PushConstant 9, AtomicCounter 10, Image 11, StorageBuffer 12,
    CallableDataKHR 5328, IncomingCallableDataKHR 5329, RayPayloadKHR 5338, HitAttributeKHR 5339,
    IncomingRayPayloadKHR 5342, ShaderRecordBufferKHR 5343, PhysicalStorageBuffer 5349,
    TaskPayloadWorkgroupEXT 5402, CodeSectionINTEL 5605, DeviceOnlyINTEL 5936, HostOnlyINTEL 5937
""")
StorageClass.min_version("v1.4", "TaskPayloadWorkgroupEXT")
StorageClass.extensions(
    "SPV_KHR_storage_buffer_storage_class or SPV_KHR_variable_pointers", "StorageBuffer")
StorageClass.extensions("SPV_KHR_ray_tracing or SPV_NV_ray_tracing", """
    CallableDataKHR, IncomingCallableDataKHR, RayPayloadKHR, HitAttributeKHR, IncomingRayPayloadKHR,
    ShaderRecordBufferKHR
""")
StorageClass.extensions(
    "SPV_EXT_physical_storage_buffer or SPV_KHR_physical_storage_buffer", "PhysicalStorageBuffer")
StorageClass.extensions("SPV_EXT_mesh_shader", "TaskPayloadWorkgroupEXT")
StorageClass.extensions("SPV_INTEL_function_pointers", "CodeSectionINTEL")
StorageClass.extensions("SPV_INTEL_usm_storage_classes", "DeviceOnlyINTEL, HostOnlyINTEL")
StorageClass.capabilities("Shader", "Uniform, Output, PushConstant, StorageBuffer")
StorageClass.capabilities("Shader or VectorComputeINTEL", "Private")
StorageClass.capabilities("GenericPointer", "Generic")
StorageClass.capabilities("AtomicStorage", "AtomicCounter")
StorageClass.capabilities("RayTracingKHR or RayTracingNV", """
    CallableDataKHR, IncomingCallableDataKHR, RayPayloadKHR, HitAttributeKHR, IncomingRayPayloadKHR,
    ShaderRecordBufferKHR
""")
StorageClass.capabilities("PhysicalStorageBufferAddresses", "PhysicalStorageBuffer")
StorageClass.capabilities("MeshShadingEXT", "TaskPayloadWorkgroupEXT")
StorageClass.capabilities("FunctionPointersINTEL", "CodeSectionINTEL")
StorageClass.capabilities("USMStorageClassesINTEL", "DeviceOnlyINTEL, HostOnlyINTEL")

PackedVectorFormat = defs.plain_enum("PackedVectorFormat", """
    PackedVectorFormat4x8Bit 0
""")
PackedVectorFormat.min_version("v1.6", "PackedVectorFormat4x8Bit")
PackedVectorFormat.extensions("SPV_KHR_integer_dot_product", "PackedVectorFormat4x8Bit")


# --- Parameters of the image type, matrix layouts, cooperative matrices and cache controls

ImageDepthInfo = defs.plain_enum("ImageDepthInfo", """
    NoDepth 0, IsDepth 1, DepthUnknown 2
""")

ImageArrayedInfo = defs.plain_enum("ImageArrayedInfo", """
    NonArrayed 0, Arrayed 1
""")

ImageSamplingInfo = defs.plain_enum("ImageSamplingInfo", """
    SingleSampled 0, MultiSampled 1
""")

ImageSamplerUseInfo = defs.plain_enum("ImageSamplerUseInfo", """
    SamplerUnknown 0, NeedSampler 1, NoSampler 2
""")

MatrixLayout = defs.plain_enum("MatrixLayout", """
    ColumnMajor 0, RowMajor 1, PackedA 2, PackedB 3
""")

CooperativeMatrixUseKHR = defs.plain_enum("CooperativeMatrixUseKHR", """
    MatrixA 0, MatrixB 1, MatrixAcc 2
""")

CooperativeMatrixLayoutKHR = defs.plain_enum("CooperativeMatrixLayoutKHR", """
    RowMajor 0, ColumnMajor 1
""")

CooperativeMatrixOperandsKHR = defs.bit_enum("CooperativeMatrixOperandsKHR", """
    ASigned 0x1, BSigned 0x2, CSigned 0x4, ResultSigned 0x8, AccSat 0x10
""", mask=0x1F)

LoadCacheControl = defs.plain_enum("LoadCacheControl", """
    Uncached 0, Cached 1, Streaming 2, InvalidateAfterR 3, ConstCached 4
""")

StoreCacheControl = defs.plain_enum("StoreCacheControl", """
    Uncached 0, WriteThrough 1, WriteBack 2, Streaming 3
""")

QuadSwapDirection = defs.plain_enum("QuadSwapDirection", """
    Horizontal 0, Vertical 1, Diagonal 2
""")


# --- Instructions and fast-math modes

Opcode = defs.plain_enum("Opcode", """
    OpNop 0, OpUndef 1, OpSourceContinued 2, OpSource 3, OpSourceExtension 4, OpName 5,
    OpMemberName 6, OpString 7, OpLine 8, OpExtension 10, OpExtInstImport 11, OpExtInst 12,
    OpMemoryModel 14, OpEntryPoint 15, OpExecutionMode 16, OpCapability 17, OpTypeVoid 19,
    OpTypeBool 20, OpTypeInt 21, OpTypeFloat 22, OpTypeVector 23, OpTypeMatrix 24, OpTypeImage 25,
    OpTypeSampler 26, OpTypeSampledImage 27, OpTypeArray 28, OpTypeRuntimeArray 29, OpTypeStruct 30,
    OpTypePointer 32, OpTypeFunction 33, OpTypeForwardPointer 39, OpConstantTrue 41,
    OpConstantFalse 42, OpConstant 43, OpConstantComposite 44, OpConstantNull 46,
    OpSpecConstantTrue 48, OpSpecConstantFalse 49, OpSpecConstant 50, OpSpecConstantComposite 51,
    OpSpecConstantOp 52, OpFunction 54, OpFunctionParameter 55, OpFunctionEnd 56, OpFunctionCall 57,
    OpVariable 59, OpLoad 61, OpStore 62, OpCopyMemory 63, OpAccessChain 65, OpPtrAccessChain 67,
    OpInBoundsPtrAccessChain 70, OpDecorate 71, OpMemberDecorate 72, OpVectorExtractDynamic 77,
    OpVectorInsertDynamic 78, OpVectorShuffle 79, OpCompositeConstruct 80, OpCompositeExtract 81,
    OpCompositeInsert 82, OpTranspose 84, OpSampledImage 86, OpImageSampleImplicitLod 87,
    OpImageSampleExplicitLod 88, OpImageSampleProjDrefImplicitLod 93, OpImageFetch 95,
    OpImageDrefGather 97, OpImageRead 98, OpImageWrite 99, OpImage 100, OpImageQuerySize 104,
    OpConvertFToU 109, OpConvertFToS 110, OpConvertSToF 111, OpConvertUToF 112, OpUConvert 113,
    OpSConvert 114, OpFConvert 115, OpConvertPtrToU 117, OpConvertUToPtr 120,
    OpPtrCastToGeneric 121, OpGenericCastToPtr 122, OpGenericCastToPtrExplicit 123, OpBitcast 124,
    OpSNegate 126, OpFNegate 127, OpIAdd 128, OpFAdd 129, OpISub 130, OpFSub 131, OpIMul 132,
    OpFMul 133, OpUDiv 134, OpSDiv 135, OpFDiv 136, OpUMod 137, OpSRem 138, OpSMod 139, OpFRem 140,
    OpFMod 141, OpVectorTimesScalar 142, OpMatrixTimesScalar 143, OpVectorTimesMatrix 144,
    OpMatrixTimesVector 145, OpMatrixTimesMatrix 146, OpOuterProduct 147, OpDot 148,
    OpIAddCarry 149, OpISubBorrow 150, OpUMulExtended 151, OpSMulExtended 152, OpAny 154, OpAll 155,
    OpIsNan 156, OpIsInf 157, OpIsFinite 158, OpIsNormal 159, OpOrdered 162, OpUnordered 163,
    OpLogicalEqual 164, OpLogicalNotEqual 165, OpLogicalOr 166, OpLogicalAnd 167, OpLogicalNot 168,
    OpSelect 169, OpIEqual 170, OpINotEqual 171, OpUGreaterThan 172, OpSGreaterThan 173,
    OpUGreaterThanEqual 174, OpSGreaterThanEqual 175, OpULessThan 176, OpSLessThan 177,
    OpULessThanEqual 178, OpSLessThanEqual 179, OpFOrdEqual 180, OpFUnordEqual 181,
    OpFOrdNotEqual 182, OpFUnordNotEqual 183, OpFOrdLessThan 184, OpFUnordLessThan 185,
    OpFOrdGreaterThan 186, OpFUnordGreaterThan 187, OpFOrdLessThanEqual 188,
    OpFUnordLessThanEqual 189, OpFOrdGreaterThanEqual 190, OpFUnordGreaterThanEqual 191,
    OpShiftRightLogical 194, OpShiftRightArithmetic 195, OpShiftLeftLogical 196, OpBitwiseOr 197,
    OpBitwiseXor 198, OpBitwiseAnd 199, OpNot 200, OpBitFieldInsert 201, OpBitFieldSExtract 202,
    OpBitFieldUExtract 203, OpBitReverse 204, OpBitCount 205, OpEmitVertex 218, OpEndPrimitive 219,
    OpControlBarrier 224, OpMemoryBarrier 225, OpAtomicLoad 227, OpAtomicStore 228,
    OpAtomicExchange 229, OpAtomicCompareExchange 230, OpAtomicCompareExchangeWeak 231,
    OpAtomicIIncrement 232, OpAtomicIDecrement 233, OpAtomicIAdd 234, OpAtomicISub 235,
    OpAtomicSMin 236, OpAtomicUMin 237, OpAtomicSMax 238, OpAtomicUMax 239, OpAtomicAnd 240,
    OpAtomicOr 241, OpAtomicXor 242, OpPhi 245, OpLoopMerge 246, OpSelectionMerge 247, OpLabel 248,
    OpBranch 249, OpBranchConditional 250, OpSwitch 251, OpKill 252, OpReturn 253,
    OpReturnValue 254, OpUnreachable 255, OpGroupBroadcast 263, OpGroupIAdd 264, OpGroupFAdd 265,
    OpGroupFMin 266, OpGroupUMin 267, OpGroupSMin 268, OpGroupFMax 269, OpGroupUMax 270,
    OpGroupSMax 271, OpNoLine 317, OpModuleProcessed 330, OpExecutionModeId 331, OpDecorateId 332,
    OpTypeNamedBarrier 327, OpNamedBarrierInitialize 328, OpMemoryNamedBarrier 329,
    OpGroupNonUniformElect 333, OpGroupNonUniformAll 334, OpGroupNonUniformAny 335,
    OpGroupNonUniformAllEqual 336, OpGroupNonUniformBroadcast 337,
    OpGroupNonUniformBroadcastFirst 338, OpGroupNonUniformBallot 339,
    OpGroupNonUniformBallotBitCount 342, OpGroupNonUniformBallotFindLSB 343,
    OpGroupNonUniformBallotFindMSB 344, OpGroupNonUniformShuffle 345,
    OpGroupNonUniformShuffleXor 346, OpGroupNonUniformShuffleUp 347,
    OpGroupNonUniformShuffleDown 348, OpGroupNonUniformIAdd 349, OpGroupNonUniformFAdd 350,
    OpGroupNonUniformIMul 351, OpGroupNonUniformFMul 352, OpGroupNonUniformSMin 353,
    OpGroupNonUniformUMin 354, OpGroupNonUniformFMin 355, OpGroupNonUniformSMax 356,
    OpGroupNonUniformUMax 357, OpGroupNonUniformFMax 358, OpGroupNonUniformBitwiseAnd 359,
    OpGroupNonUniformBitwiseOr 360, OpGroupNonUniformBitwiseXor 361,
    OpGroupNonUniformLogicalAnd 362, OpGroupNonUniformLogicalOr 363,
    OpGroupNonUniformLogicalXor 364, OpGroupNonUniformQuadSwap 366, OpTypeTensorARM 4163,
    OpGraphEntryPointARM 4182, OpGraphARM 4183, OpGraphInputARM 4184, OpGraphSetOutputARM 4185,
    OpGraphEndARM 4186, OpTypeGraphARM 4190, OpGraphConstantARM 4181, OpSubgroupBallotKHR 4421,
    OpGroupNonUniformRotateKHR 4431, OpSDot 4450, OpUDot 4451, OpSUDot 4452, OpSDotAccSat 4453,
    OpUDotAccSat 4454, OpSUDotAccSat 4455, OpTypeCooperativeMatrixKHR 4456,
    OpCooperativeMatrixLoadKHR 4457, OpCooperativeMatrixStoreKHR 4458,
    OpCooperativeMatrixMulAddKHR 4459, OpCooperativeMatrixLengthKHR 4460,
    OpConstantCompositeReplicateEXT 4461, OpSpecConstantCompositeReplicateEXT 4462,
    OpEmitMeshTasksEXT 5294, OpSetMeshOutputsEXT 5295, OpSubgroupBlockReadINTEL 5575,
    OpSubgroupBlockWriteINTEL 5576, OpAssumeTrueKHR 5630, OpExpectKHR 5631, OpAtomicFAddEXT 6035,
    OpTypeStructContinuedINTEL 6090, OpConstantCompositeContinuedINTEL 6091,
    OpSpecConstantCompositeContinuedINTEL 6092, OpCompositeConstructContinuedINTEL 6096,
    OpConvertFToBF16INTEL 6116, OpConvertBF16ToFINTEL 6117, OpControlBarrierArriveINTEL 6142,
    OpControlBarrierWaitINTEL 6143, OpGroupIMulKHR 6401, OpGroupFMulKHR 6402,
    OpRoundFToTF32INTEL 6426, OpMaskedGatherINTEL 6428, OpMaskedScatterINTEL 6429
""", count=280)

FPFastMathMode = defs.bit_enum("FPFastMathMode", """
    NotNaN 0x1, NotInf 0x2, NSZ 0x4, AllowRecip 0x8, Fast 0x10, AllowContractFastINTEL 0x10000,
    AllowReassocINTEL 0x20000
""", mask=0x3001F)
FPFastMathMode.capabilities("FPFastMathModeINTEL", "AllowContractFastINTEL, AllowReassocINTEL")


# --- Parameters of the TOSA extended instructions

TosaExtAccType = defs.plain_enum("TosaExtAccType", """
    INT32 1, FP16 2, FP32 3, INT48 4
""")

TosaExtResizeModeType = defs.plain_enum("TosaExtResizeModeType", """
    NearestNeighbor 1, Bilinear 2
""")

TosaExtNaNPropagationModeType = defs.plain_enum("TosaExtNaNPropagationModeType", """
    Propagate 1, Ignore 2
""")

TosaExtRoundingModeType = defs.plain_enum("TosaExtRoundingModeType", """
    SingleRound 1, InexactRound 2, DoubleRound 3
""")


# --- Implications

# Each list of implied extensions extends the previous version's list.
Version.implies_extensions("v1.3", """
    SPV_KHR_shader_draw_parameters, SPV_KHR_16bit_storage, SPV_KHR_device_group, SPV_KHR_multiview,
    SPV_KHR_storage_buffer_storage_class, SPV_KHR_variable_pointers
""")
Version.implies_extensions("v1.4", """
    SPV_KHR_no_integer_wrap_decoration, SPV_GOOGLE_decorate_string, SPV_GOOGLE_hlsl_functionality1,
    SPV_KHR_float_controls
""")
Version.implies_extensions("v1.5", """
    SPV_KHR_8bit_storage, SPV_EXT_descriptor_indexing, SPV_EXT_shader_viewport_index_layer,
    SPV_EXT_physical_storage_buffer, SPV_KHR_physical_storage_buffer, SPV_KHR_vulkan_memory_model
""")
Version.implies_extensions("v1.6", """
    SPV_KHR_non_semantic_info, SPV_KHR_integer_dot_product, SPV_KHR_terminate_invocation,
    SPV_EXT_demote_to_helper_invocation
""")

# implies_capabilities(implied list, capabilities that imply it)
Capability.implies_capabilities("Matrix", by="Shader")
Capability.implies_capabilities("Shader", by="""
    Geometry, Tessellation, AtomicStorage, ImageGatherExtended, StorageImageMultisample,
    UniformBufferArrayDynamicIndexing, SampledImageArrayDynamicIndexing,
    StorageBufferArrayDynamicIndexing, StorageImageArrayDynamicIndexing, ClipDistance, CullDistance,
    SampleRateShading, SampledRect, InputAttachment, SparseResidency, MinLod, SampledCubeArray,
    ImageMSArray, StorageImageExtendedFormats, ImageQuery, DerivativeControl, InterpolationFunction,
    TransformFeedback, StorageImageReadWithoutFormat, StorageImageWriteWithoutFormat,
    FragmentShadingRateKHR, DrawParameters, WorkgroupMemoryExplicitLayoutKHR,
    WorkgroupMemoryExplicitLayout16BitAccessKHR, MultiView, VariablePointersStorageBuffer,
    RayQueryProvisionalKHR, RayQueryKHR, RayTracingKHR, Float16ImageAMD, ImageGatherBiasLodAMD,
    FragmentMaskAMD, StencilExportEXT, ImageReadWriteLodAMD, Int64ImageEXT, ShaderClockKHR,
    FragmentFullyCoveredEXT, MeshShadingEXT, FragmentDensityEXT, ShaderNonUniform,
    RuntimeDescriptorArray, RayTracingNV, RayTracingMotionBlurNV, PhysicalStorageBufferAddresses,
    RayTracingProvisionalKHR, FragmentShaderSampleInterlockEXT,
    FragmentShaderShadingRateInterlockEXT, ShaderSMBuiltinsNV, FragmentShaderPixelInterlockEXT,
    DemoteToHelperInvocation, IntegerFunctions2INTEL
""")
Capability.implies_capabilities("Kernel", by="""
    Vector16, Float16Buffer, ImageBasic, Pipes, DeviceEnqueue, LiteralSampler, NamedBarrier,
    FPFastMathModeINTEL
""")
Capability.implies_capabilities("GroupNonUniform", by="""
    GroupNonUniformVote, GroupNonUniformArithmetic, GroupNonUniformBallot, GroupNonUniformShuffle,
    GroupNonUniformShuffleRelative, GroupNonUniformClustered, GroupNonUniformQuad,
    GroupNonUniformRotateKHR
""")
Capability.implies_capabilities("Geometry", by="""
    GeometryPointSize, GeometryStreams, MultiViewport, GeometryShaderPassthroughNV
""")
Capability.implies_capabilities("ShaderNonUniform", by="""
    UniformBufferArrayNonUniformIndexing, SampledImageArrayNonUniformIndexing,
    StorageBufferArrayNonUniformIndexing, StorageImageArrayNonUniformIndexing
""")
Capability.implies_capabilities("Tessellation", by="TessellationPointSize")
Capability.implies_capabilities("Int64", by="Int64Atomics")
Capability.implies_capabilities("ImageBasic", by="ImageReadWrite, ImageMipmap")
Capability.implies_capabilities("Addresses", by="GenericPointer")
Capability.implies_capabilities("Sampled1D", by="Image1D")
Capability.implies_capabilities("SampledRect", by="ImageRect")
Capability.implies_capabilities("SampledCubeArray", by="ImageCubeArray")
Capability.implies_capabilities("SampledBuffer", by="""
    ImageBuffer, UniformTexelBufferArrayDynamicIndexing
""")
Capability.implies_capabilities("ImageBuffer", by="StorageTexelBufferArrayDynamicIndexing")
Capability.implies_capabilities("InputAttachment", by="InputAttachmentArrayDynamicIndexing")
Capability.implies_capabilities("InputAttachment, ShaderNonUniform", by="""
    InputAttachmentArrayNonUniformIndexing
""")
Capability.implies_capabilities("SampledBuffer, ShaderNonUniform", by="""
    UniformTexelBufferArrayNonUniformIndexing
""")
Capability.implies_capabilities("ImageBuffer, ShaderNonUniform", by="""
    StorageTexelBufferArrayNonUniformIndexing
""")
Capability.implies_capabilities("DeviceEnqueue", by="SubgroupDispatch")
Capability.implies_capabilities("Pipes", by="PipeStorage")
Capability.implies_capabilities("Int8", by="TensorsARM, DotProductInput4x8Bit")
Capability.implies_capabilities("TensorsARM", by="GraphARM")
Capability.implies_capabilities("TensorsARM, Shader", by="StorageTensorArrayDynamicIndexingEXT")
Capability.implies_capabilities("TensorsARM, ShaderNonUniform", by="""
    StorageTensorArrayNonUniformIndexingEXT
""")
Capability.implies_capabilities("Float8EXT, CooperativeMatrixKHR", by="Float8CooperativeMatrixEXT")
Capability.implies_capabilities("BFloat16TypeKHR", by="BFloat16DotProductKHR")
Capability.implies_capabilities("BFloat16TypeKHR, CooperativeMatrixKHR", by="""
    BFloat16CooperativeMatrixKHR
""")
Capability.implies_capabilities("WorkgroupMemoryExplicitLayoutKHR", by="""
    WorkgroupMemoryExplicitLayout8BitAccessKHR
""")
Capability.implies_capabilities("StorageBuffer16BitAccess", by="StorageUniform16")
Capability.implies_capabilities("StorageBuffer8BitAccess", by="UniformAndStorageBuffer8BitAccess")
Capability.implies_capabilities("VariablePointersStorageBuffer", by="VariablePointers")
Capability.implies_capabilities("RayQueryKHR, RayTracingKHR", by="RayTraversalPrimitiveCullingKHR")
Capability.implies_capabilities("Linkage", by="WeakLinkageAMD")
Capability.implies_capabilities("SampleRateShading", by="SampleMaskOverrideCoverageNV")
Capability.implies_capabilities("MultiViewport", by="ShaderViewportIndexLayerEXT")
Capability.implies_capabilities("ShaderViewportIndexLayerEXT", by="ShaderViewportMaskNV")
Capability.implies_capabilities("ShaderViewportMaskNV", by="ShaderStereoViewNV")
Capability.implies_capabilities("MultiView", by="PerViewAttributesNV")
Capability.implies_capabilities("VectorAnyINTEL", by="VectorComputeINTEL")

defs.availability(version=Version, extension=Extension, capability=Capability)
