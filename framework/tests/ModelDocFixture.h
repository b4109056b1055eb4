// Shared by the part and assembly document tests: model files written from OCCT shapes, a
// stand-in host to open them in, and a small application object that makes the framework's
// own part and assembly wrappers.
#pragma once

#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/CCvApp.h"
#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvPartDoc.h"
#include "platform/win/RequestLog.h"
#include "platform/host/app/DocumentFile.h"
#include "platform/host/app/HostObjects.h"
#include "platform/testing/TestFolder.h"

namespace halvory::test {

inline std::string BrepText(const TopoDS_Shape& shape) {
  std::ostringstream os;
  BRepTools::Write(shape, os);
  return os.str();
}

inline double OcctVolume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

// The tag of face `face` (0-based, face order) of body `body`: unique over the part.
inline std::uint64_t FaceTag(int body, int face) {
  return (std::uint64_t(body + 1) << 32) | std::uint64_t(face + 1);
}

// A part file under construction: bodies from OCCT shapes, features that own chosen faces.
class PartFile {
 public:
  PartFile() : m_model(host::DocumentModel::MakeNew(host::kDocPart)) {}
  host::DocumentModel& Model() { return m_model; }

  // Adds a body; every face gets its own tag. Answers the body's index.
  int AddBody(const TopoDS_Shape& shape, const std::string& name) {
    host::BodyRecord b;
    b.name = name;
    b.brep = BrepText(shape);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    int index = int(m_model.bodies.size());
    for (int i = 0; i < faces.Extent(); ++i) b.faceTags.push_back(FaceTag(index, i));
    m_model.bodies.push_back(b);
    return index;
  }
  int FaceCount(int body) const { return int(m_model.bodies[size_t(body)].faceTags.size()); }

  // Adds a feature owning the listed faces (body index, face index).
  host::FeatureRecord& AddFeature(const std::string& type, const std::string& name,
                                  const std::vector<std::pair<int, int>>& faces) {
    host::FeatureRecord f;
    f.id = m_model.NextFeatureId();
    f.typeName = type;
    f.name = name;
    long body = faces.empty() ? -1 : faces.front().first;
    for (auto [b, face] : faces) {
      f.faceTags.push_back(FaceTag(b, face));
      if (b != body) body = -1;
    }
    f.bodyIndex = body;
    m_model.features.push_back(f);
    return m_model.features.back();
  }
  // A feature owning every face of a body.
  host::FeatureRecord& AddBodyFeature(const std::string& type, const std::string& name, int body) {
    std::vector<std::pair<int, int>> faces;
    for (int i = 0; i < FaceCount(body); ++i) faces.emplace_back(body, i);
    return AddFeature(type, name, faces);
  }

  void Write(const std::string& path) const {
    host::FileResult r = host::WriteDocumentFile(path, m_model);
    ASSERT_TRUE(r.ok) << r.message;
  }

 private:
  host::DocumentModel m_model;
};

// The application object of the tests: the framework's own wrappers for parts and assemblies.
class TestApp : public CCvApp {
 public:
  CCvModelDoc* CreateNewDoc(IModelDoc* doc) const override { return new CCvPartDoc(doc); }
  CCvModelDoc* CreateNewAssemblyDoc(IModelDoc* doc) const override { return new CCvAssemblyDoc(doc, true); }
  CCvModelDoc* CreateNewDrawingDoc(IModelDoc*) const override { return nullptr; }
};

// A stand-in host with a temporary folder; an application object on demand.
class ModelDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strings = SysLiveStringCount();
    m_host = host::CreateHostApplication();
  }
  void TearDown() override {
    platform::requestlog::ClearInjections();
    if (m_app) m_app->Terminate();
    m_app = nullptr;
    m_host->Shutdown();
    m_host.Reset();
    EXPECT_EQ(SysLiveStringCount(), m_strings) << "a BSTR was not freed";
  }

  host::HostDocument* Open(const std::string& path) {
    long errors = 0, warnings = 0;
    std::string reason;
    host::HostDocument* doc = m_host->Open(path, 0, host::kOpenSilent, "", errors, warnings, reason);
    EXPECT_NE(doc, nullptr) << path << ": " << reason;
    return doc;
  }
  // A new, unsaved document of the type; the caller owns the reference.
  IModelDoc* NewModel(host::DocumentType type) {
    IModelDoc2* created = nullptr;
    EXPECT_EQ(m_host->NewDocument(type, &created), S_OK);
    if (!created) return nullptr;
    IModelDoc* model = nullptr;
    created->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&model));
    created->Release();
    return model;
  }
  // The application object, connected to the host.
  CCvApp* App() {
    if (!m_app) {
      m_app = new TestApp();
      m_app->Init(m_host.Get());
    }
    return m_app;
  }
  // The application's wrapper of an open document.
  template <class Wrapper>
  Wrapper* AppDoc(host::HostDocument* doc) {
    doc->AsModelDoc()->AddRef();
    return dynamic_cast<Wrapper*>(App()->GetOrCreateDoc(doc->AsModelDoc()));
  }
  // A wrapper of the caller's own, never given an application (as the loader makes them).
  static std::unique_ptr<CCvPartDoc> PartWrapper(host::HostDocument* doc) {
    doc->AsModelDoc()->AddRef();
    return std::make_unique<CCvPartDoc>(doc->AsModelDoc());
  }

  TestFolder m_dir;
  com::ComPtr<host::HostApplication> m_host;
  TestApp* m_app = nullptr;
  long m_strings = 0;
};

}  // namespace halvory::test
