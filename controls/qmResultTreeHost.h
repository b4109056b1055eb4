// What the multi-selection result tree (MyTreeCtrl) reaches of the find/replace control: the
// control's main window with its pages and status display, its two result holders (assembly
// and part) and their feature lists, and the host feature lookup of a list entry. The main
// window implements it and names itself in g_pResultTreeHost while it exists; the tree never
// reaches further up.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class CBitmap;
class CWnd;
class modFeature;
struct IFeature;

// The feature list of one result holder: entries by the results' item data, and the two
// selection arrays kept in step (the selected entries and their indices).
class qmResultTreeList {
 public:
  virtual ~qmResultTreeList() = default;
  // The entry at an index; null outside the list.
  virtual modFeature* GetEntry(int index) = 0;
  // Empties both selection arrays.
  virtual void ClearSelection() = 0;
  // Appends an entry and its index to the selection arrays.
  virtual void AddSelection(modFeature* entry, int index) = 0;
  virtual std::vector<int> GetSelectedIndices() = 0;
};

class qmResultTreeHost {
 public:
  virtual ~qmResultTreeHost() = default;

  // The tool application works on an assembly document.
  virtual bool IsAssemblyApp() = 0;

  // The main window.
  // An operation runs.
  virtual bool IsBusy() = 0;
  // The listed results come from the assembly holder.
  virtual bool IsResultFromAssembly() = 0;
  // The application's current document is the document of the result holder in use.
  virtual bool IsResultDocumentActive() = 0;
  // Empties and disables the result tree and clears the results.
  virtual void ResetResults() = 0;
  // Enables the result commands while a listed result still exists in the host document.
  virtual void UpdateCommandStates() = 0;
  // The status and progress display: 11 a selection pass begins, 3 its total, 7 it ended,
  // 4 done with the number handled.
  virtual void ReportStatus(int code, int value) = 0;
  // The control enabled only while an operation runs, and the status text; null when none.
  virtual CWnd* GetRunningControl() = 0;
  virtual CWnd* GetStatusText() = 0;
  // The check-mark images of the context command: 0 for checking, 1 for unchecking.
  virtual const CBitmap* GetMenuBitmap(int which) = 0;
  // The find page exists (else the simplify page is shown).
  virtual bool HasFindPage() = 0;
  // The pages' check commands for the selected results.
  virtual void FindPageApplyCheck(bool check) = 0;
  virtual void SimplifyPageApplyCheck(bool fromAssembly, bool uncheck, int extra) = 0;

  // The result holders' feature lists; null without the holder.
  virtual qmResultTreeList* GetAssemblyList() = 0;
  virtual qmResultTreeList* GetPartList() = 0;
  // The assembly holder: clears the host selection of its document; selects a host feature,
  // appending to the selection (the host's success flag).
  virtual void ClearAssemblySelection() = 0;
  virtual bool SelectInAssembly(IFeature* feature) = 0;
  // The part holder: selects (or deselects) the entry's feature in the host.
  virtual void SelectInPart(bool selected, modFeature* entry) = 0;

  // The feature model: the stored feature name of an entry, and the host feature of a name in
  // the entry's document (one reference for the caller; null when the document has none).
  virtual CString GetEntryName(modFeature* entry) = 0;
  virtual IFeature* FindHostFeature(modFeature* entry, const CString& name) = 0;
};

// The find/replace main window; null while none exists.
extern qmResultTreeHost* g_pResultTreeHost;
