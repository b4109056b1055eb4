// One table per feature type: the parameters a feature of that type carries and their kinds.
// The feature-data objects, the file reader and the rebuild check all read these tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/HostTypes.h"

namespace halvory::host {

struct ParameterSpec {
  const char* name;
  ParameterKind kind;
  double defaultNumber;  // default of double, long and bool parameters
  const char* defaultText;
  double minimum;        // rebuild fails for a double or long below it
};

struct FeatureTypeSpec {
  const char* typeName;
  const std::vector<ParameterSpec>* parameters;
  bool makesGeometry;  // the feature adds or removes material (counts as a solid feature)
};

// The table for a type name (exact, case-sensitive), or null for a type the host does not
// know (its parameters are then kept as the file gives them).
const FeatureTypeSpec* FindFeatureType(std::string_view typeName);
// Thin sweeps and lofts are their plain types with "Thin" on. Files of earlier versions name
// them "SweepThin", "SweepCutThin", "BlendThin" and "BlendCutThin": for those names the plain
// one ("Sweep", ...), else empty.
std::string_view PlainThinTypeName(std::string_view typeName);
// Every known type, in a fixed order.
const std::vector<FeatureTypeSpec>& AllFeatureTypes();
// The rebuild's verdict on a feature's parameters: 0 when they fit the type's table, 1 when one
// is unknown or of another kind, 2 when a double or long is below its minimum or a long is no
// 32-bit whole number. Types without a table answer 0.
long CheckParameters(std::string_view typeName,
                     const std::vector<std::pair<std::string, struct ParameterValue>>& parameters);
// Whole-number parameters are the host's longs: 32 bits, as its files hold them.
bool IsHostLong(double value);
// The description of one parameter of a table, or null.
const ParameterSpec* FindParameter(const FeatureTypeSpec& type, std::string_view name);

}  // namespace halvory::host
