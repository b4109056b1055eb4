// The bodies that faces and vertices lie on, and the faces and vertices of a body.
#include "framework/CCvModelDoc.h"

#include <vector>

#include "platform/host/IBody2.h"
#include "platform/host/IEdge.h"
#include "platform/host/IFace2.h"
#include "platform/host/IVertex.h"

// Walks from a face or a vertex to the body it lies on, and from a body to its faces and vertices.
// The two upward lookups return a body only if its type equals the requested one, and its
// reference then goes to the caller. The vertex lookup goes through the vertex's edges and leaves
// the type check to the face lookup.
IBody2* CCvModelDoc::GetFaceBody(IFace2* face, long bodyType) {
  if (!face) return nullptr;
  IBody2* body = nullptr;
  if (FAILED(face->IGetBody(&body)) || !body) return nullptr;
  long type = -1;
  if (SUCCEEDED(body->GetType(&type)) && type == bodyType) return body;
  body->Release();
  return nullptr;
}

IBody2* CCvModelDoc::GetVertexBody(IVertex* vertex, long bodyType) {
  if (!vertex) return nullptr;
  IEnumEdges* edges = nullptr;
  if (FAILED(vertex->EnumEdges(&edges)) || !edges) return nullptr;
  IBody2* found = nullptr;
  IEdge* edge = nullptr;
  long fetched = 0;
  // An edge answers its body through the faces it bounds.
  while (!found && edges->Next(1, &edge, &fetched) == S_OK && edge) {
    IFace2* first = nullptr;
    IFace2* second = nullptr;
    edge->IGetTwoAdjacentFaces2(&first, &second);
    // GetFaceBody fetches a body reference of its own, so both faces can be released right after
    // it. The second face is used only when the edge has no first one.
    found = GetFaceBody(first ? first : second, bodyType);
    if (first) first->Release();
    if (second) second->Release();
    edge->Release();
    edge = nullptr;
  }
  edges->Release();
  return found;
}

void CCvModelDoc::GetBodyFaces(IBody2* body, QMFpArray<IFace2*>& list) {
  if (!body) return;
  IEnumFaces2* faces = nullptr;
  if (FAILED(body->EnumFaces(&faces)) || !faces) return;
  IFace2* face = nullptr;
  long fetched = 0;
  while (faces->Next(1, &face, &fetched) == S_OK && face) {
    list.Add(face);
    face = nullptr;
  }
  faces->Release();
}

// Empties the list first, whereas GetBodyFaces appends. A body that does not answer IBody2Ex
// leaves the list empty.
void CCvModelDoc::GetBodyVertices(IBody2* body, QMFpArray<IVertex*>& list) {
  list.RemoveAll();
  if (!body) return;
  IBody2Ex* extended = nullptr;
  body->QueryInterface(IID_OF(IBody2Ex), reinterpret_cast<void**>(&extended));
  if (!extended) return;
  long count = 0;
  if (SUCCEEDED(extended->GetVertexCount(&count)) && count > 0) {
    // The null filling lets the loop below skip slots the host did not fill.
    std::vector<IVertex*> vertices(size_t(count), nullptr);
    if (SUCCEEDED(extended->IGetVertices(count, vertices.data())))
      for (IVertex* vertex : vertices)
        if (vertex) list.Add(vertex);
  }
  extended->Release();
}
