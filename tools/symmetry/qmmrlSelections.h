// What the user has selected in the host that can define the symmetry plane: reference planes,
// planar faces, vertices and reference points, in the order they were picked, each object once.
// A symmetry document keeps one and refreshes it on every selection event of its document.
#pragma once

#include <vector>

struct IUnknown;

// Host selection types the reference can be made of.
enum qmmrlSelectionType : int {
  kMrlSelFace = 2,
  kMrlSelVertex = 3,
  kMrlSelRefPlane = 4,
  kMrlSelRefPoint = 6,
};

struct qmmrlSelectionItem {
  int type = 0;
  IUnknown* object = nullptr;  // one reference, the item's own
  int selected = 1;
  int order = 0;  // 1-based: the number of items before it plus one
};

class qmmrlSelections {
 public:
  qmmrlSelections() = default;
  qmmrlSelections(const qmmrlSelections&) = delete;
  qmmrlSelections& operator=(const qmmrlSelections&) = delete;
  virtual ~qmmrlSelections();

  // Releases the items; the reference the items resolved to goes with them.
  void Clear();
  // Empties the items and reads the host's current selection again.
  void Refresh();
  // Appends the accepted objects of the host selection of the tool's active document.
  void ReadHostSelection();
  // Appends an item unless one holds the same object; takes a reference of its own.
  void AddSelection(int type, IUnknown* object);
  const std::vector<qmmrlSelectionItem>& GetItems() const { return m_items; }

 private:
  std::vector<qmmrlSelectionItem> m_items;
};
