"""The enum attributes of the SPIR-V dialect: one class per enumeration of
SPIRVEnums.py, one row each, in the declaration order of the enumerations
(the order in which the dialect registers them).

A class wraps one value of its enumeration; its text is `#spirv.`, the
mnemonic and the value's name (a bit set: names joined by "|") in angle
brackets. The kind must be the enumeration's. The definition name is the word
that the parser's parameter failure message gives ("failed to parse
SPIRV_ScopeAttr parameter 'value' ..."); several do not follow the class
name, and several mnemonics do not follow the enumeration's name.
"""

from qyt.enum_attrs import EnumAttrDefinitions

import SPIRVEnums

attrs = EnumAttrDefinitions(SPIRVEnums.defs, dialect="spirv")

attrs.table("""
# class                                enumeration                    kind   mnemonic                            definition name
VersionAttr                            Version                        plain  version                             SPIRV_VersionAttr
DeviceTypeAttr                         DeviceType                     plain  device_type                         SPIRV_DeviceTypeAttr
VendorAttr                             Vendor                         plain  vendor                              SPIRV_VendorAttr
ClientAPIAttr                          ClientAPI                      plain  client_api                          SPIRV_ClientAPIAttr
ExtensionAttr                          Extension                      plain  ext                                 SPIRV_ExtensionAttr
CapabilityAttr                         Capability                     plain  capability                          SPIRV_CapabilityAttr
AddressingModelAttr                    AddressingModel                plain  addressing_model                    SPIRV_AddressingModelAttr
BuiltInAttr                            BuiltIn                        plain  built_in                            SPIRV_BuiltInAttr
DecorationAttr                         Decoration                     plain  decoration                          SPIRV_DecorationAttr
DimAttr                                Dim                            plain  dim                                 SPIRV_DimAttr
ExecutionModeAttr                      ExecutionMode                  plain  execution_mode                      SPIRV_ExecutionModeAttr
ExecutionModelAttr                     ExecutionModel                 plain  execution_model                     SPIRV_ExecutionModelAttr
FPEncodingAttr                         FPEncoding                     plain  f_p_encoding                        SPIRV_FPEncodingAttr
FPRoundingModeAttr                     FPRoundingMode                 plain  fp_rounding_mode                    SPIRV_FPRoundingModeAttr
FunctionControlAttr                    FunctionControl                bit    function_control                    SPIRV_FunctionControlAttr
GroupOperationAttr                     GroupOperation                 plain  group_operation                     SPIRV_GroupOperationAttr
ImageFormatAttr                        ImageFormat                    plain  image_format                        SPIRV_ImageFormatAttr
ImageOperandsAttr                      ImageOperands                  bit    image_operands                      SPIRV_ImageOperandsAttr
LinkageTypeAttr                        LinkageType                    plain  linkage_type                        SPIRV_LinkageTypeAttr
LoopControlAttr                        LoopControl                    bit    loop_control                        SPIRV_LoopControlAttr
MemoryAccessAttr                       MemoryAccess                   bit    memory_access                       SPIRV_MemoryAccessAttr
MemoryModelAttr                        MemoryModel                    plain  memory_model                        SPIRV_MemoryModelAttr
MemorySemanticsAttr                    MemorySemantics                bit    memory_semantics                    SPIRV_MemorySemanticsAttr
ScopeAttr                              Scope                          plain  scope                               SPIRV_ScopeAttr
SelectionControlAttr                   SelectionControl               bit    selection_control                   SPIRV_SelectionControlAttr
StorageClassAttr                       StorageClass                   plain  storage_class                       SPIRV_StorageClassAttr
PackedVectorFormatAttr                 PackedVectorFormat             plain  packed_vector_format                SPIRV_PackedVectorFormatAttr
ImageDepthInfoAttr                     ImageDepthInfo                 plain  image_depth_info                    SPIRV_DepthAttr
ImageArrayedInfoAttr                   ImageArrayedInfo               plain  image_arrayed_info                  SPIRV_ArrayedAttr
ImageSamplingInfoAttr                  ImageSamplingInfo              plain  image_sampling_info                 SPIRV_SamplingAttr
ImageSamplerUseInfoAttr                ImageSamplerUseInfo            plain  image_sampler_use_info              SPIRV_SamplerUseAttr
MatrixLayoutAttr                       MatrixLayout                   plain  matrixLayout                        SPIRV_MatrixLayoutAttr
CooperativeMatrixUseKHRAttr            CooperativeMatrixUseKHR        plain  coop_matrix_use_khr                 SPIRV_KHR_CooperativeMatrixUseAttr
CooperativeMatrixLayoutKHRAttr         CooperativeMatrixLayoutKHR     plain  coop_matrix_layout_khr              SPIRV_KHR_CooperativeMatrixLayoutAttr
CooperativeMatrixOperandsKHRAttr       CooperativeMatrixOperandsKHR   bit    cooperative_matrix_operands_khr     SPIRV_KHR_CooperativeMatrixOperandsAttr
LoadCacheControlAttr                   LoadCacheControl               plain  load_cache_control                  SPIRV_INTEL_LoadCacheControlAttr
StoreCacheControlAttr                  StoreCacheControl              plain  store_cache_control                 SPIRV_INTEL_StoreCacheControlAttr
QuadSwapDirectionAttr                  QuadSwapDirection              plain  quad_swap_direction                 SPIRV_QuadSwapDirectionAttr
OpcodeAttr                             Opcode                         plain  opcode                              SPIRV_OpcodeAttr
FPFastMathModeAttr                     FPFastMathMode                 bit    fastmath_mode                       SPIRV_FPFastMathModeAttr
TosaExtAccTypeAttr                     TosaExtAccType                 plain  tosa_ext_acc_type                   SPIRV_TosaExtAccTypeAttr
TosaExtResizeModeTypeAttr              TosaExtResizeModeType          plain  tosa_ext_resize_mode_type           SPIRV_TosaExtResizeModeAttr
TosaExtNaNPropagationModeTypeAttr      TosaExtNaNPropagationModeType  plain  tosa_ext_nan_propagation_mode_type  SPIRV_TosaExtNaNPropagationModeAttr
TosaExtRoundingModeTypeAttr            TosaExtRoundingModeType        plain  tosa_ext_rounding_mode_type         SPIRV_TosaExtRoundingModeAttr
""", count=44)

# Hand-written operation syntax stores these enumerations under the mnemonic
# of their class unless it names another attribute.
attrs.op_syntax_names("""
    AddressingModel ExecutionMode ExecutionModel FunctionControl ImageOperands LoopControl MemoryModel
    SelectionControl StorageClass
""")
