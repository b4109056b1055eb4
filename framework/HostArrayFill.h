// Fills a QMFpArray with the sub-objects of a host object (the faces of a body, the edges of
// a face, ...). Every item appended carries the one reference the host handed out; it passes
// to whoever owns the array, who releases it.
#pragma once

#include "framework/QMFpArray.h"
#include "platform/com/ComBase.h"
#include "platform/host/IBody2.h"
#include "platform/host/IFace2.h"

// Asks the source for an enumerator of its items and for their count, fetches that many in
// one call and appends the ones the enumerator returned, in order. A null source, or one that
// answers no enumerator, appends nothing.
template <class Source, class A, class B, class Enumerator, class Item>
void CollectEnumerated(Source* source, HRESULT (A::*enumerate)(Enumerator**), HRESULT (B::*getCount)(long*),
                       QMFpArray<Item*>& items) {
  if (!source) return;
  Enumerator* enumerator = nullptr;
  (source->*enumerate)(&enumerator);
  long count = 0;
  (source->*getCount)(&count);
  if (enumerator && count > 0) {
    Item** fetched = new Item*[count]();
    long got = 0;
    enumerator->Next(count, fetched, &got);
    // Only what the enumerator handed out: slots past `got` hold no reference.
    for (long i = 0; i < got && i < count; ++i)
      if (fetched[i]) items.Add(fetched[i]);
    delete[] fetched;
  }
  if (enumerator) enumerator->Release();
}

// Empties the array, asks the source for its item count and, when positive, for that many
// items into a buffer, and appends them in order.
template <class Source, class A, class B, class Item>
void CollectListed(Source* source, HRESULT (A::*getCount)(long*), HRESULT (B::*getItems)(long, Item**),
                   QMFpArray<Item*>& items) {
  if (!source) return;
  items.RemoveAll();
  long count = 0;
  (source->*getCount)(&count);
  if (count <= 0) return;
  Item** listed = new Item*[count]();
  (source->*getItems)(count, listed);
  // A failed request leaves the preset nulls, which are not items.
  for (long i = 0; i < count; ++i)
    if (listed[i]) items.Add(listed[i]);
  delete[] listed;
}

// The faces of a body, as the part document collects them.
inline void CollectEnumerated(IBody2* body, QMFpArray<IFace2*>& faces) {
  CollectEnumerated(body, &IBody2::EnumFaces, &IBody2::GetFaceCount, faces);
}

// The edges of a face.
inline void CollectListed(IFace2* face, QMFpArray<IEdge*>& edges) {
  CollectListed(face, &IFace2::GetEdgeCount, &IFace2::GetEdges, edges);
}
