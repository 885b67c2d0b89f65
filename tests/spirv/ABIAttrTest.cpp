// The interface-variable ABI attribute and the parameter-struct attributes
// through the API: uniquing by every parameter, checked construction,
// `get` filling nothing in, and printing what only the API can build.
#include "TargetEnvTestSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace vexo::spirv::test {
namespace {

class ABIAttrTest : public TargetEnvFixture {
protected:
  ArrayAttr defaultWorkgroupSize() { return b.getI32ArrayAttr({128, 128, 64}); }
  ResourceLimitsAttr limits(int32_t sharedMemory, ArrayAttr workgroupSize,
                            std::optional<int32_t> minSubgroupSize = std::nullopt) {
    return ResourceLimitsAttr::get(&context, sharedMemory, 128, workgroupSize, 32, minSubgroupSize, std::nullopt,
                                   ArrayAttr(), ArrayAttr());
  }
};

TEST_F(ABIAttrTest, InterfaceVarABIIsUniquedWithItsOptionalStorageClass) {
  InterfaceVarABIAttr plain = InterfaceVarABIAttr::get(0, 1, std::nullopt, &context);
  EXPECT_EQ(plain.getDescriptorSet(), 0u);
  EXPECT_EQ(plain.getBinding(), 1u);
  EXPECT_EQ(plain.getStorageClass(), std::nullopt);
  EXPECT_EQ(plain, InterfaceVarABIAttr::get(i32(0), i32(1), IntegerAttr()));
  EXPECT_EQ(plain, getInterfaceVarABIAttr(0, 1, std::nullopt, &context));

  InterfaceVarABIAttr withClass = InterfaceVarABIAttr::get(0, 1, StorageClass::StorageBuffer, &context);
  EXPECT_NE(plain, withClass);
  EXPECT_EQ(withClass.getStorageClass(), StorageClass::StorageBuffer);
  EXPECT_EQ(print(withClass), "#spirv.interface_var_abi<(0, 1), StorageBuffer>");
  EXPECT_EQ(print(plain), "#spirv.interface_var_abi<(0, 1)>");

  // The largest numbers are kept as unsigned 32-bit values.
  InterfaceVarABIAttr large = InterfaceVarABIAttr::get(4294967295u, 4294967294u, std::nullopt, &context);
  EXPECT_EQ(large.getDescriptorSet(), 4294967295u);
  EXPECT_EQ(large.getBinding(), 4294967294u);
  EXPECT_EQ(print(large), "#spirv.interface_var_abi<(4294967295, 4294967294)>");
  EXPECT_EQ(parseAttr(print(large)), large);
}

TEST_F(ABIAttrTest, CheckedInterfaceVarABIConstruction) {
  struct Case {
    const char *what;
    IntegerAttr descriptorSet, binding, storageClass;
    const char *message; // null: valid
  };
  const Case cases[] = {
      {"valid", i32(0), i32(3), i32(12), nullptr},
      {"no storage class", i32(0), i32(3), IntegerAttr(), nullptr},
      {"descriptor set checked first", i64(0), i64(3), i32(99999), "expected 32-bit integer for descriptor set"},
      {"binding", i32(0), i64(3), IntegerAttr(), "expected 32-bit integer for binding"},
      {"storage class naming none", i32(0), i32(3), i32(99999), "unknown storage class"},
      // The storage class's own integer type is not checked.
      {"64-bit storage class", i32(0), i32(3), i64(12), nullptr},
  };
  for (const Case &c : cases) {
    diagnostics.clear();
    InterfaceVarABIAttr checked =
        InterfaceVarABIAttr::getChecked(errorAtUnknown(), &context, c.descriptorSet, c.binding, c.storageClass);
    if (!c.message) {
      EXPECT_EQ(checked, InterfaceVarABIAttr::get(c.descriptorSet, c.binding, c.storageClass)) << c.what;
      EXPECT_TRUE(errors().empty()) << c.what;
      continue;
    }
    EXPECT_FALSE(checked) << c.what;
    EXPECT_EQ(errors(), std::vector<std::string>{c.message}) << c.what;
  }
}

TEST_F(ABIAttrTest, EntryPointABIFromSizes) {
  EntryPointABIAttr none = getEntryPointABIAttr(&context);
  EXPECT_FALSE(none.getWorkgroupSize());
  EXPECT_EQ(none.getSubgroupSize(), std::nullopt);
  EXPECT_EQ(none.getTargetWidth(), std::nullopt);
  EXPECT_EQ(none, EntryPointABIAttr::get(&context, DenseI32ArrayAttr(), std::nullopt, std::nullopt));
  EXPECT_EQ(print(none), "#spirv.entry_point_abi<>");

  EntryPointABIAttr sized = getEntryPointABIAttr(&context, {32, 1, 1}, 16, std::nullopt);
  ASSERT_TRUE(sized.getWorkgroupSize());
  EXPECT_EQ(std::vector<int32_t>(sized.getWorkgroupSize().begin(), sized.getWorkgroupSize().end()),
            (std::vector<int32_t>{32, 1, 1}));
  EXPECT_EQ(sized.getSubgroupSize(), 16);
  EXPECT_NE(sized, getEntryPointABIAttr(&context, {32, 1, 1}, 16, 0));
  EXPECT_EQ(print(sized), "#spirv.entry_point_abi<workgroup_size = [32, 1, 1], subgroup_size = 16>");
  EXPECT_EQ(print(getEntryPointABIAttr(&context, {}, -1, 64)),
            "#spirv.entry_point_abi<subgroup_size = -1, target_width = 64>");
}

// `get` keeps a null array null; the default belongs to the reader only. A
// null workgroup size has no text of its own and is printed like the
// default, so the text still reads.
TEST_F(ABIAttrTest, ResourceLimitsGetFillsNothingIn) {
  ResourceLimitsAttr nullSize = limits(16384, ArrayAttr());
  EXPECT_NE(nullSize, getDefaultResourceLimits(&context));
  EXPECT_FALSE(nullSize.getMaxComputeWorkgroupSize());
  EXPECT_EQ(print(nullSize), "#spirv.resource_limits<>");
  EXPECT_EQ(parseAttr(print(nullSize)), getDefaultResourceLimits(&context));

  EXPECT_EQ(limits(16384, defaultWorkgroupSize()), getDefaultResourceLimits(&context));
  // The same numbers at another width are another array, which is printed.
  ResourceLimitsAttr wide = limits(16384, b.getI64ArrayAttr({128, 128, 64}));
  EXPECT_EQ(print(wide), "#spirv.resource_limits<max_compute_workgroup_size = [128 : i64, 128 : i64, 64 : i64]>");
  EXPECT_EQ(parseAttr(print(wide)), wide);
  EXPECT_EQ(print(limits(-1, defaultWorkgroupSize(), 0)),
            "#spirv.resource_limits<max_compute_shared_memory_size = -1, min_subgroup_size = 0>");
}

// The bool parameter prints as true or false and reads back from that text.
TEST_F(ABIAttrTest, CooperativeMatrixPropertiesReadBackTheirFlag) {
  for (bool accSat : {false, true}) {
    auto props = CooperativeMatrixPropertiesKHRAttr::get(&context, 16, 8, 4294967295u, b.getI8Type(), b.getI8Type(),
                                                         b.getI32Type(), b.getI32Type(), accSat,
                                                         ScopeAttr::get(&context, Scope::Subgroup));
    std::string text = print(props);
    EXPECT_EQ(text, std::string("#spirv.coop_matrix_props_khr<m_size = 16, n_size = 8, k_size = 4294967295, "
                                "a_type = i8, b_type = i8, c_type = i32, result_type = i32, acc_sat = ") +
                        (accSat ? "true" : "false") + ", scope = <Subgroup>>");
    EXPECT_EQ(parseAttr(text), props) << text;
    EXPECT_EQ(props.getAccSat(), accSat);
    EXPECT_EQ(props.getKSize(), 4294967295u);
  }
  // The integer spellings of the flag read as well.
  Attribute fromNumber = parseAttr("#spirv.coop_matrix_props_khr<m_size = 1, n_size = 1, k_size = 1, a_type = i8, "
                                   "b_type = i8, c_type = i8, result_type = i8, acc_sat = 1, scope = <Device>>");
  ASSERT_TRUE(fromNumber);
  EXPECT_TRUE(tarn::cast<CooperativeMatrixPropertiesKHRAttr>(fromNumber).getAccSat());
}

// Null handles built through the API print the framework's null form
// instead of failing.
TEST_F(ABIAttrTest, NullHandlesPrintWithoutFailing) {
  auto props = CooperativeMatrixPropertiesKHRAttr::get(&context, 1, 1, 1, Type(), Type(), Type(), Type(), false,
                                                       ScopeAttr());
  EXPECT_NE(print(props).find("scope = <<NULL ATTRIBUTE>>"), std::string::npos) << print(props);
  auto linkage = LinkageAttributesAttr::get(&context, StringAttr(), LinkageTypeAttr());
  EXPECT_NE(print(linkage).find("linkage_type = <<NULL ATTRIBUTE>>"), std::string::npos) << print(linkage);
}

// Every generated attribute class declares `print(AsmPrinter&)` for its
// stripped form; the full form of `Attribute::print(raw_ostream&)` stays
// reachable through the typed handle.
template <typename AttrT>
concept PrintsBothWays = requires(AttrT attr, tarn::raw_ostream &os, AsmPrinter &printer) {
  attr.print(os);
  attr.print(printer);
};
template <typename... AttrTs> constexpr bool printsBothWays(AttributeClassList<AttrTs...>) {
  return (PrintsBothWays<AttrTs> && ...);
}
static_assert(printsBothWays(EnumAttributeClasses{}));
static_assert(printsBothWays(ParamAttributeClasses{}));

TEST_F(ABIAttrTest, TypedHandlesPrintTheFullForm) {
  auto printTyped = [](auto handle) {
    std::string text;
    tarn::raw_string_ostream os(text);
    handle.print(os);
    os.flush();
    return text;
  };
  EntryPointABIAttr abi = getEntryPointABIAttr(&context, {8, 4, 1}, std::nullopt, std::nullopt);
  EXPECT_EQ(printTyped(abi), "#spirv.entry_point_abi<workgroup_size = [8, 4, 1]>");
  EXPECT_EQ(printTyped(ScopeAttr::get(&context, Scope::Workgroup)), "#spirv.scope<Workgroup>");
  EXPECT_EQ(printTyped(ScopeAttr::get(&context, Scope::Workgroup)),
            print(Attribute(ScopeAttr::get(&context, Scope::Workgroup))));
}

TEST_F(ABIAttrTest, CacheControlsAndLinkage) {
  auto load = CacheControlLoadINTELAttr::get(&context, 3, LoadCacheControl::InvalidateAfterR);
  EXPECT_EQ(load.getCacheLevel(), 3u);
  EXPECT_EQ(load.getLoadCacheControl(), LoadCacheControl::InvalidateAfterR);
  EXPECT_NE(load, CacheControlLoadINTELAttr::get(&context, 3, LoadCacheControl::Cached));
  EXPECT_EQ(print(load), "#spirv.cache_control_load_intel<cache_level = 3, load_cache_control = InvalidateAfterR>");
  auto store = CacheControlStoreINTELAttr::get(&context, 0, StoreCacheControl::WriteBack);
  EXPECT_EQ(print(store), "#spirv.cache_control_store_intel<cache_level = 0, store_cache_control = WriteBack>");

  auto linkage = LinkageAttributesAttr::get(&context, str("outside"), LinkageTypeAttr::get(&context, LinkageType::Import));
  EXPECT_EQ(linkage.getLinkageName().getValue(), "outside");
  EXPECT_EQ(linkage.getLinkageType().getValue(), LinkageType::Import);
  EXPECT_EQ(print(linkage), "#spirv.linkage_attributes<linkage_name = \"outside\", linkage_type = <Import>>");
}

} // namespace
} // namespace vexo::spirv::test
