/*
 * Checks that CollectEnumerated and CollectListed fill pointer arrays from modeler bodies and
 * faces, in the host's own order. The first appends to what the array holds, the second empties it
 * first, and a null source changes nothing. Both hand over a reference with each pointer, so the
 * tests release the elements they collected.
 */
#include "framework/HostArrayFill.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/IEdge.h"
#include "platform/host/IModeler.h"
#include "platform/host/geometry/BodyStore.h"

namespace halvory::test {
namespace {

using halvory::com::ComPtr;

ComPtr<IBody2> BoxBody() {
  ComPtr<IModeler> modeler;
  EXPECT_EQ(halvory::platform::CreateModeler(modeler.Put()), S_OK);
  const double values[9] = {0, 0, 0, 0, 0, 1, 0.1, 0.2, 0.3};
  ComPtr<IBody2> body;
  if (modeler) modeler->ICreateBodyFromBox(values, body.Put());
  return body;
}

// The faces of a body in the host's face order (first face, then each next face).
std::vector<IFace2*> FaceChain(IBody2* body) {
  // Each face is released before the chain is returned, so these pointers serve only for comparing
  // identity and must not be released again.
  std::vector<IFace2*> faces;
  IFace2* face = nullptr;
  body->IGetFirstFace(&face);
  while (face) {
    faces.push_back(face);
    IFace2* next = nullptr;
    face->IGetNextFace(&next);
    face->Release();
    face = next;
  }
  return faces;
}

// Expects a non-null pointer with one reference in each element, which is why the null placeholder
// is removed before this is called.
void ReleaseAll(QMFpArray<IFace2*>& a) {
  for (int i = 0; i < a.GetSize(); ++i) (*a.ElementAt(i))->Release();
  a.RemoveAll();
}

TEST(HostArrayFill, CollectsTheFacesOfRealBodies) {
  std::vector<ComPtr<IBody2>> bodies{BoxBody()};
  const std::string data = "/usr/share/opencascade/data/occ";
  for (const char* model : {"Ball.brep", "bottle.brep", "CrankArm.brep"}) {
    const std::filesystem::path file = data + "/" + model;
    if (!std::filesystem::exists(file)) continue;
    std::vector<ComPtr<IBody2>> imported;
    std::string error;
    ASSERT_EQ(halvory::platform::ImportBodies(file, &imported, &error), S_OK) << error;
    bodies.insert(bodies.end(), imported.begin(), imported.end());
  }
  // The box counts as one body, so at least one sample model has to be found as well; single
  // missing files are skipped.
  ASSERT_GE(bodies.size(), 2u) << "the OCCT sample models are missing";
  for (const ComPtr<IBody2>& body : bodies) {
    ASSERT_TRUE(body);
    long count = 0;
    body->GetFaceCount(&count);
    QMFpArray<IFace2*> faces;
    faces.Add(nullptr);  // what is there stays; the faces come after it
    CollectEnumerated(body.Get(), faces);
    ASSERT_EQ(faces.GetSize(), count + 1);
    EXPECT_EQ(*faces.ElementAt(0), nullptr);
    const std::vector<IFace2*> chain = FaceChain(body.Get());
    ASSERT_EQ(long(chain.size()), count);
    for (long i = 0; i < count; ++i) EXPECT_EQ(*faces.ElementAt(int(i) + 1), chain[i]) << i;
    faces.RemoveAt(0);
    ReleaseAll(faces);
  }
}

TEST(HostArrayFill, CollectsTheEdgesOfAFace) {
  ComPtr<IBody2> body = BoxBody();
  ASSERT_TRUE(body);
  ComPtr<IFace2> face;
  body->IGetFirstFace(face.Put());
  ASSERT_TRUE(face);
  QMFpArray<IEdge*> edges;
  IEdge* stale = nullptr;
  edges.Add(stale);
  CollectListed(face.Get(), edges);  // empties the array first
  // A face of a box is a rectangle with four edges, so a count of 5 would mean that the null
  // element had stayed.
  ASSERT_EQ(edges.GetSize(), 4);
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(*edges.ElementAt(i), nullptr);
    for (int j = 0; j < i; ++j) EXPECT_NE(*edges.ElementAt(i), *edges.ElementAt(j));
    (*edges.ElementAt(i))->Release();
  }
}

TEST(HostArrayFill, NullSourcesLeaveTheArray) {
  QMFpArray<IFace2*> faces;
  // The address is only a marker and points to no object, so it must never be dereferenced or
  // released.
  IFace2* marker = reinterpret_cast<IFace2*>(0x10);
  faces.Add(marker);
  CollectEnumerated(static_cast<IBody2*>(nullptr), faces);
  QMFpArray<IEdge*> edges;
  edges.Add(reinterpret_cast<IEdge*>(0x10));
  CollectListed(static_cast<IFace2*>(nullptr), edges);
  EXPECT_EQ(faces.GetSize(), 1);
  EXPECT_EQ(edges.GetSize(), 1);
}

}  // namespace
}  // namespace halvory::test
