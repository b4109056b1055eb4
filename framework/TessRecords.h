// Records of a body's faceted model: vertices, triangles with their unit normal, the
// triangles of one face, the face lists of one body. The part document fills them from the
// host's tessellation; the wall-thickness tool reads them.
#pragma once

#include "framework/QMFpArray.h"

class CTessVertex {
 public:
  CTessVertex(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}

  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }

  double m_x;
  double m_y;
  double m_z;

 private:
  int m_nId = -1;
};

class CTessTriangle {
 public:
  // Takes ownership of the three vertices; the normal follows from their order.
  CTessTriangle(CTessVertex* a, CTessVertex* b, CTessVertex* c);
  ~CTessTriangle();
  CTessTriangle(const CTessTriangle&) = delete;
  CTessTriangle& operator=(const CTessTriangle&) = delete;

  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  CTessVertex* GetVertex(int i) const { return m_pVertices[i]; }
  // Copies the unit normal into normal[0..2]; a null pointer is ignored.
  void GetNormal(double* normal) const;
  // The nine display values of the triangle's face.
  double* GetValues() { return m_dValues; }
  const double* GetValues() const { return m_dValues; }

 private:
  CTessVertex* m_pVertices[3];
  double m_dNormal[3];
  int m_nId = -1;
  double m_dValues[9] = {};
};

// A list that owns its elements: deleting the list deletes them.
template <class T>
class CTessOwningList {
 public:
  CTessOwningList() = default;
  ~CTessOwningList() {
    for (int i = 0; i < m_items.GetSize(); ++i) delete *m_items.ElementAt(i);
  }
  CTessOwningList(const CTessOwningList&) = delete;
  CTessOwningList& operator=(const CTessOwningList&) = delete;

  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  void Add(T* item) {
    if (item) m_items.Add(item);
  }
  int GetSize() const { return m_items.GetSize(); }
  T** ElementAt(int i) { return m_items.ElementAt(i); }
  // Removes the entry only; the element now belongs to the caller.
  bool RemoveAt(int i) { return m_items.RemoveAt(i); }

 private:
  QMFpArray<T*> m_items;
  int m_nId = -1;
};

class CTessFaceList : public CTessOwningList<CTessTriangle> {};
class CTessBodyList : public CTessOwningList<CTessFaceList> {};

// Sorts in place from largest to smallest.
void SortIntsDescending(int* values, int count);
