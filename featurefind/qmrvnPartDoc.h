// The find/replace tool's part documents. qmrvnPartDoc keeps one feature list per supported
// host feature type (24 slots in a fixed order) and the list the main window works on;
// qmrvnCvPartDoc, the wrapper the application makes for a host part, adds the host-side
// operations the lists and the main window call: selecting a found feature in the host,
// counting suppressed body features, and taking the feature the user picks as find template.
#pragma once

#include <vector>

#include "framework/CCvPartDoc.h"
#include "framework/QMFpArray.h"

class modFeature;
class qmFeatureList;
struct IFeature;

// One slot of the part document's list table.
struct qmrvnListSlot {
  const char* className;
  // The host type names of the features the list finds.
  std::vector<const char*> hostTypes;
  // The string of the feature-type box that names the list.
  UINT typeTextId;
  // Makes the slot's list; null while the list's kind is not built.
  qmFeatureList* (*create)();
};

inline constexpr int kRvnListCount = 24;

// The 24 slots in table order.
const std::vector<qmrvnListSlot>& PartListSlots();
// The slot whose host types hold `typeName` ("Extrusion" counts as a boss extrude); -1 when none.
int PartListSlotOfHostType(const CString& typeName);

class qmrvnPartDoc : public CCvPartDoc {
 public:
  // The framework part, the 24 lists, the current list chosen by the main window's feature-type
  // index (slot 0 without a window).
  explicit qmrvnPartDoc(IModelDoc* doc);
  // Deletes the lists in slot order.
  ~qmrvnPartDoc() override;

  qmFeatureList* GetList(int slot) const { return slot >= 0 && slot < kRvnListCount ? m_lists[slot] : nullptr; }
  qmFeatureList* const* GetLists() const { return m_lists; }
  // Puts `list` (owned from now on) into the slot, deleting what was there.
  void SetList(int slot, qmFeatureList* list);
  qmFeatureList* GetCurrentList() const { return m_pCurrentList; }
  qmFeatureList*& CurrentList() { return m_pCurrentList; }
  void SetCurrentList(qmFeatureList* list) { m_pCurrentList = list; }
  int GetCurrentTypeIndex() const { return m_nCurrentTypeIndex; }
  void SetCurrentTypeIndex(int index) { m_nCurrentTypeIndex = index; }
  // The scans of the simple and of the variable fillets (the small-feature search walks them):
  // the next feature of the type after the last one reached (the first of the work document
  // with `first`), with host status 0 and a definition, read as the kind's model (the caller
  // owns it); null at the end of the document or after a stop.
  modFeature* SeekFillet(bool first) { return SeekOfSlot(kSimFilletSlot, first); }
  modFeature* SeekVarFillet(bool first) { return SeekOfSlot(kVarFilletSlot, first); }

 private:
  static constexpr int kSimFilletSlot = 2, kVarFilletSlot = 3;
  modFeature* SeekOfSlot(int slot, bool first);

  qmFeatureList* m_lists[kRvnListCount] = {};
  qmFeatureList* m_pCurrentList = nullptr;
  int m_nCurrentTypeIndex = 0;
};

class qmrvnCvPartDoc : public qmrvnPartDoc {
 public:
  explicit qmrvnCvPartDoc(IModelDoc* doc);
  ~qmrvnCvPartDoc() override;

  // Selects (select-by-name as "BODYFEATURE", appending; one retry when the host refuses) or
  // deselects the feature in the host; the host's answer. Selecting a feature whose
  // host-selection mark is set asks nothing and answers false. With the main window open and
  // idle a successful call sets the mark to `select`.
  short SelectFeature(bool select, modFeature* feature);
  // The suppressed features of the body-feature types (IsSolidFeatureType) in the part.
  int CountSuppressedBodyFeatures();
  // Empties `out`, then appends the feature the user picked last, if any: a body feature, or
  // the feature of a picked face (which is then selected in the host).
  void GetSelectedFeature(QMFpArray<IFeature*>& out);
  // The host's selection changed: with the main window open, idle and in find, replace or
  // suppress mode, a picked feature becomes the find page's template. Not for selections this
  // document makes itself.
  int OnPartEvent5() override;
  int OnNewSelectionNotify() { return OnPartEvent5(); }
  bool IsSelecting() const { return m_nSelecting != 0; }

 private:
  int m_nSelecting = 0;
};

// True for the 42 host type names of features that make or change bodies.
bool IsSolidFeatureType(IFeature* feature);
