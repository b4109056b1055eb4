// Shared helpers of the host tests: a fresh temporary folder, the generated samples, texts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/IEntity.h"
#include "platform/host/app/FeatureTypes.h"
#include "platform/host/app/HostObjects.h"

namespace halvory::test {

// A folder of its own under $HALVORY_TEST_TMP (or the system's temporary folder), removed at
// the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return m_path; }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

// A generated sample model (see samples/); copied into `dir` when given so that a test may
// change it.
std::string SamplePath(const std::string& name);
std::string CopySample(const std::string& name, const TempDir& dir);
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& text);

// A BSTR for the length of a call.
class Bstr {
 public:
  explicit Bstr(const std::string& text) : m_b(SysAllocStringFrom(text)) {}
  ~Bstr() { SysFreeString(m_b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return m_b; }

 private:
  BSTR m_b;
};

// Takes a BSTR the host handed out, frees it, answers its text.
std::string Take(BSTR text);

// An assembly's root component in its active configuration, and a component's children.
com::ComPtr<IComponent2> Root(host::HostDocument* doc);
std::vector<com::ComPtr<IComponent2>> Children(IComponent2* c);

// A host with one sample open (copied into a temporary folder).
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  host::HostDocument* Open(const std::string& path, long* errors = nullptr, long* warnings = nullptr);
  host::HostDocument* OpenSample(const std::string& name);

  TempDir m_dir;
  com::ComPtr<host::HostApplication> m_app;
  long m_strings = 0;
};

// The part's volume by the mass properties (0 when they cannot be had).
inline double PartVolume(host::HostDocument* doc) {
  com::ComPtr<IModelDocExtension> ext;
  doc->GetExtension(ext.Put());
  double v[12] = {};
  long status = -1;
  ext->GetMassProperties(1, &status, v);
  return status == 0 ? v[3] : 0.0;
}

inline com::ComPtr<IFeature> FeatureNamed(host::HostDocument* doc, const char* name) {
  com::ComPtr<IFeature> f;
  doc->FeatureByName(Bstr(name), f.Put());
  return f;
}

// The object's interface I: null when the object is null or does not answer it.
template <class I>
com::ComPtr<I> Query(IUnknown* from) {
  com::ComPtr<I> out;
  if (from) from->QueryInterface(IID_OF(I), reinterpret_cast<void**>(out.Put()));
  return out;
}

// Selects the entity (added to the selection or in its place) with the mark: whether it was.
inline bool Select(IUnknown* object, bool append, long mark) {
  com::ComPtr<IEntity> entity;
  object->QueryInterface(IID_OF(IEntity), reinterpret_cast<void**>(entity.Put()));
  VARIANT_BOOL done = 0;
  return entity && SUCCEEDED(entity->Select4(append ? VARIANT_TRUE : VARIANT_FALSE, mark, &done)) && done;
}

// The feature's definition asked for interface I: null when the feature or the interface is
// not there; `data` gets the definition itself.
template <class I>
com::ComPtr<I> KindDefinition(host::HostDocument* doc, const char* name, com::ComPtr<IFeatureData>* data = nullptr) {
  com::ComPtr<IFeatureData> d;
  if (com::ComPtr<IFeature> f = FeatureNamed(doc, name)) f->GetDefinition(d.Put());
  com::ComPtr<I> kind;
  if (d) d->QueryInterface(IID_OF(I), reinterpret_cast<void**>(kind.Put()));
  if (data) *data = d;
  return kind;
}

// A record of a type with every parameter at its table's default, then the given numbers.
inline host::FeatureRecord DefaultRecord(long id, const char* type, const char* name,
                                         std::vector<std::pair<const char*, double>> values = {}) {
  host::FeatureRecord r;
  r.id = id;
  r.typeName = type;
  r.name = name;
  if (const host::FeatureTypeSpec* spec = host::FindFeatureType(type))
    for (const host::ParameterSpec& p : *spec->parameters) r.parameters.push_back({p.name, {p.kind, p.defaultNumber, p.defaultText}});
  for (auto& [k, v] : values)
    for (auto& [name2, value] : r.parameters)
      if (name2 == k) value.number = v;
  return r;
}

}  // namespace halvory::test
