// Feature records for the parts the benchmarks write.
#pragma once

#include <map>
#include <string>

#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/FeatureTypes.h"

namespace halvory::bench {

// A feature of the type with its type's parameters, `numbers` over their defaults.
inline host::FeatureRecord Record(host::DocumentModel& model, const std::string& type, const std::string& name,
                                  const std::map<std::string, double>& numbers) {
  host::FeatureRecord f;
  f.id = model.NextFeatureId();
  f.typeName = type;
  f.name = name;
  for (const host::ParameterSpec& p : *host::FindFeatureType(type)->parameters) {
    auto it = numbers.find(p.name);
    f.parameters.emplace_back(p.name, host::ParameterValue{p.kind, it != numbers.end() ? it->second : p.defaultNumber,
                                                           p.defaultText});
  }
  return f;
}

}  // namespace halvory::bench
