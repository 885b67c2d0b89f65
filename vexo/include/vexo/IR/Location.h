// Locations: where an operation or a diagnostic comes from. A Location is
// an attribute of one of three kinds: FileLineColLoc (a file, line and
// column), UnknownLoc (made by API users) and FusedLoc (several locations,
// root first, with optional metadata).
//
// FusedLoc::get flattens nested fused locations, drops unknown ones,
// removes duplicates keeping the first, and collapses a single remaining
// location to itself (no locations at all gives UnknownLoc).
#ifndef VEXO_IR_LOCATION_H
#define VEXO_IR_LOCATION_H

#include "vexo/IR/Attributes.h"

#include "tarn/ArrayRef.h"
#include "tarn/StringRef.h"

namespace vexo {
class StringAttr;
class Location;

namespace detail {
struct FileLineColLocStorage;
struct FusedLocStorage;
} // namespace detail

// The base of the location attribute classes. Attribute, LocationAttr,
// Location and the concrete classes convert among each other with
// tarn::isa, dyn_cast and cast.
class LocationAttr : public Attribute {
public:
  using Attribute::Attribute;
  static bool classof(Attribute attr);
  static LocationAttr castFrom(Attribute attr) { return LocationAttr(attr.getImpl()); }
};

class FileLineColLoc : public Attribute::AttrBase<FileLineColLoc, LocationAttr, detail::FileLineColLocStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.file_line_loc";
  static FileLineColLoc get(VEXOContext *context, tarn::StringRef filename, unsigned line, unsigned column);
  static FileLineColLoc get(StringAttr filename, unsigned line, unsigned column);
  StringAttr getFilename() const;
  unsigned getLine() const;
  unsigned getColumn() const;
};

class UnknownLoc : public Attribute::AttrBase<UnknownLoc, LocationAttr, AttributeStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.unknown_loc";
  static UnknownLoc get(VEXOContext *context);
};

class FusedLoc : public Attribute::AttrBase<FusedLoc, LocationAttr, detail::FusedLocStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "builtin.fused_loc";
  // Normalises as the file comment says; the result may not be a FusedLoc.
  static Location get(tarn::ArrayRef<Location> locations, Attribute metadata, VEXOContext *context);
  static Location get(VEXOContext *context, tarn::ArrayRef<Location> locations, Attribute metadata = {});
  tarn::ArrayRef<Location> getLocations() const;
  Attribute getMetadata() const;
};

// A location value: never null once made.
class Location {
public:
  Location() = default;
  Location(LocationAttr loc) : impl(loc) {}
  Location(FileLineColLoc loc) : impl(loc) {}
  Location(UnknownLoc loc) : impl(loc) {}
  Location(FusedLoc loc) : impl(loc) {}

  VEXOContext *getContext() const { return impl.getContext(); }
  operator LocationAttr() const { return impl; }
  operator Attribute() const { return impl; }
  LocationAttr operator->() const { return impl; }
  explicit operator bool() const { return bool(impl); }

  // Any location attribute is a Location.
  static bool classof(Attribute attr) { return LocationAttr::classof(attr); }
  static Location castFrom(Attribute attr) { return LocationAttr::castFrom(attr); }

  TypeID getTypeID() const { return impl.getTypeID(); }
  const AttributeStorage *getImpl() const { return impl.getImpl(); }
  const void *getAsOpaquePointer() const { return impl.getAsOpaquePointer(); }
  static Location getFromOpaquePointer(const void *pointer) {
    return Location(LocationAttr(static_cast<const AttributeStorage *>(pointer)));
  }

  // As AsmPrinter::printLocation writes it: `loc("f.ir":3:5)`,
  // `loc(unknown)`, `loc(fused[...])`, `loc(fused<metadata>[...])`.
  void print(tarn::raw_ostream &os) const;

  bool operator==(Location other) const { return impl == other.impl; }
  bool operator!=(Location other) const { return impl != other.impl; }
  friend tarn::hash_code hash_value(Location loc) { return hash_value(Attribute(loc.impl)); }

private:
  LocationAttr impl;
};

tarn::raw_ostream &operator<<(tarn::raw_ostream &os, const Location &loc);

} // namespace vexo

#endif
