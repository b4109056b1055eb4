// The properties page of a document comparison's result dialog: the differences of the
// documents' properties as one flat details list, a heading row per differing group with its
// place in the property tree (" set - group") and one row per differing property. A hidden tree
// holds the result nodes the list is built from.
#pragma once

#include "compare/documents/qmprxListCtrl.h"
#include "controls/CResizeDialog.h"
#include "platform/mfc/CTreeCtrl.h"

class modFeature;
class qmBaseNode;
struct modPropertySetDiff;
struct qmprxJournalObjects;

class qmprxResultDlgPage : public CResizeDialog {
 public:
  enum { IDD = 369 };
  enum {
    IDC_TREE = 1010,
    IDC_DETAILS = 1011,
    IDC_HIDDEN = 409,
    IDC_RUN_FEATURES = 1019,
    IDC_RUN_FACES = 1021,
    IDC_RUN_VOLUMES = 1022,
    IDC_REPORT = 1023,
  };
  static constexpr int kResizeFlags = 201;
  static constexpr UINT kCommandMayClose = 32771;
  static constexpr UINT kCommandClose = 16;
  static constexpr UINT kHelpTopic = 1068;
  // The string of the heading the groups of a document set are collected under, and those groups.
  static constexpr int kGroupedHeading = 2024;
  static constexpr int kGroupedIds[] = {2025, 2017, 2018, 2023, 2020, 2021, 2019};
  // Beyond this many components of the compared assemblies together, a volume run asks first.
  static constexpr int kVolumeComponentLimit = 30;

  // The node classes draw into this page's tree.
  qmprxResultDlgPage();
  ~qmprxResultDlgPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // A root with the first set's name and one child per group record; nothing for a record
  // without group records.
  void AddPropertySetNodes(modPropertySetDiff* set);
  // Only the first group record with details, as the one root.
  void AddFirstChangedPropertyNode(modPropertySetDiff* set);
  // The groups with the given ids under the heading item (the group 2024, or one made from
  // string 2024 when such a group comes before it); the others under the root.
  void AddGroupedPropertySetNodes(const int* groupIds, int count, modPropertySetDiff* set);
  // The feature comparison's unique, modified (nested pairs under their parents' pair) and
  // uncompared features under a root heading; only the heading when the result set lacks a
  // document.
  void AddFeatureResults();
  // The comparisons asked, run while the results are shown; false when the user declined the
  // volume run of large assemblies.
  bool RunComparisons(bool faces, bool volumes, bool features);
  // Selects the selected item's node again (the options may have changed its units).
  void RefreshDetails();

  CTreeCtrl& GetTree() { return m_tree; }
  qmprxListCtrl& GetDetailsList() { return m_list; }
  qmprxJournalObjects* GetJournal() const { return m_pJournal; }
  qmBaseNode* GetLastSelectedNode() const { return m_pLastNode; }

  DECLARE_MESSAGE_MAP()

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnClose();
  void OnContextMenu(CWnd* wnd, CPoint point);
  void OnHelp();
  BOOL OnHelpInfo(HELPINFO* info);
  void OnSelChanged(NMHDR* header, LRESULT* result);
  // Both documents zoomed to fit, their views kept in step and the compared windows arranged
  // when the page is shown; hiding it ends the views' synchronisation.
  void OnShowWindow(BOOL show, UINT status);
  // A click on the item already selected: no selection change follows, so the node is
  // selected again (a face of at most one child only highlighted).
  void OnClickTree(NMHDR* header, LRESULT* result);
  // The selection steps for a newly selected item; `oldNode` the node of the item left.
  void SelectItemNode(qmBaseNode* oldNode, HTREEITEM newItem);

  void SetUpColumns();
  HTREEITEM InsertNode(const CString& text, HTREEITEM parent, qmBaseNode* node);
  // Heading rows and detail rows of every property node from `item` on (its children, then its
  // following siblings).
  void FillDetails(HTREEITEM item);
  void CloseWork();
  // The two entries of a modified pair ("name@title", second int 1) under `parent`.
  void AddPairEntries(HTREEITEM parent, modFeature* first, modFeature* second, int type);
  void DeleteNodes(HTREEITEM item);
  // The compare commands that the page's runs mark: its own and the result dialog's, whose line
  // the journal receives.
  void MarkRun(int flag);

  qmprxJournalObjects* m_pJournal = nullptr;
  qmBaseNode* m_pLastNode = nullptr;
  CTreeCtrl m_tree;
  qmprxListCtrl m_list;
  CFont m_font;
};
