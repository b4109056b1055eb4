// Sweeps and lofts on the application side: the sketches their definition objects hand out and
// the definition interfaces of platform/host/ISweepLoftDefinitions.h (HostSweepLoft.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComBase.h"

namespace halvory::host {

class HostDocument;
class HostFeatureData;
struct FeatureRecord;
struct KindContext;

bool IsSweepType(const std::string& type);
bool IsLoftType(const std::string& type);

// The context of a sweep's or loft's definition object: its sketches' features by role
// ("Profile", "Path", "Section1" ..., "Guide1" ...). Nothing for other features.
void FillSweepLoftContext(HostDocument& document, const FeatureRecord& feature,
                          std::shared_ptr<const KindContext>& context);

namespace sweeploft {
// Names separated by "," (a "GuideCurves" text), blanks around each dropped.
std::vector<std::string> NamesOf(const std::string& text);
}  // namespace sweeploft

// The sweep and loft definition interfaces of a definition object; false for other ids or types.
bool QuerySweepLoftDefinition(HostFeatureData* data, REFIID riid, void** ppv);

}  // namespace halvory::host
