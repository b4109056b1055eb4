// The cells of the hole-wizard grid. A page model's row holds three cells, one per grid column:
// a fixed label (CStaticCell), a number in system units edited in the active document's units
// (CEditDoubleCell; lengths in metres, angles in radians when the cell's name holds "Angle"),
// or a choice among texts (CComboCell). A cell shows its own text, opens its own in-place editor
// over itself, and may carry a comparison button (CCmpBtn) at its left edge on find pages: its
// state 1, 2 or 3 chooses how a found value compares with the cell's.
#pragma once

#include <memory>

#include "featuremodel/modParam.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/CStringList.h"

class CEditableListCtrl;
class CInPlaceNumberEditor;
struct IModelDoc2;

// A cell's comparison button: state 1, 2 (the start) or 3, its caption the state's string
// (2858, 2857, 2859); a click moves 1 to 3, 3 to 2 and 2 to 1. Destroying it takes its window.
class CCmpBtn : public CButton {
  DECLARE_DYNAMIC(CCmpBtn)

 public:
  int m_nState = 2;

  void OnClicked();
  DECLARE_MESSAGE_MAP()
};

class CCellInfo {
 public:
  CCellInfo() = default;
  CCellInfo(const CCellInfo&) = delete;
  CCellInfo& operator=(const CCellInfo&) = delete;
  virtual ~CCellInfo();

  // The owner sets a cell up once, with the set-up of its kind; the others do nothing.
  virtual void SetStaticInfo(int row, int column, int image, const CString& text) {}
  virtual void SetEditInfo(int row, int column, int image, double maximum, double minimum,
                           const modParam<double>& value, int hasCompare) {}
  // Takes the items (the cell deletes them).
  virtual void SetComboInfo(CStringList* items, int row, int column, int image, int selection, int hasCompare) {}
  // Opens the cell's editor over `rect`, a child of the grid (static cells: nothing).
  virtual void BeginEdit(CRect rect, CEditableListCtrl* grid) = 0;
  virtual CString GetText() = 0;
  // An editor stored a new value in the cell: -1 static, 0 number, 1 choice.
  virtual int OnEditCommitted() = 0;

  // Row, column, image and compare flag; with hasCompare 1 a button object in state 2 (its window
  // comes later, CEditableListCtrl::CreateCompareButtons), else none.
  void SetCellInfo(int row, int column, int image, int hasCompare);
  void SetName(const CString& name) { m_strName = name; }
  // The name holds "Angle": an angle in radians, else a length in metres.
  bool IsAngle() const { return m_strName.Find("Angle") >= 0; }

  // Whether the cell's value counts (an edit left empty clears it).
  bool m_bValueSet = false;
  // 1: editable; any other value: read-only.
  int m_nEditable = 1;
  // 1 find, 2 replace (committing an edit makes it 2).
  int m_nMode = 1;
  std::unique_ptr<CCmpBtn> m_pCompareButton;
  int m_nHasCompare = 0;
  int m_nColumn = 0;
  int m_nRow = 0;
  // Into the page's image list; -1 for none.
  int m_nImage = -1;
  // The hole parameter the cell stands for ("Hole Dia.", "Drill Angle", "EndCondition").
  CString m_strName;
};

class CStaticCell : public CCellInfo {
 public:
  void SetStaticInfo(int row, int column, int image, const CString& text) override;
  void BeginEdit(CRect, CEditableListCtrl*) override {}
  CString GetText() override { return m_strText; }
  int OnEditCommitted() override { return -1; }

  CString m_strText;
};

class CEditDoubleCell : public CCellInfo {
 public:
  CEditDoubleCell() { m_bValueSet = true; }
  void SetEditInfo(int row, int column, int image, double maximum, double minimum, const modParam<double>& value,
                   int hasCompare) override;
  // Editable cells only: the angle or length editor with the value, the bounds and whether a
  // value is required, placed 16 pixels right of the rectangle's left edge (the button's place).
  void BeginEdit(CRect rect, CEditableListCtrl* grid) override;
  // The value in the active document's units with the unit's name; empty without a document.
  CString GetText() override;
  // Mode 2, the value set; left empty: value not set and operator 7, else operator 3.
  int OnEditCommitted() override;

  double m_dMinimum = 0.0;
  double m_dMaximum = 0.0;
  // The open editor (not owned); null when none is open.
  CInPlaceNumberEditor* m_pEditor = nullptr;
  modParam<double> m_value{0.0};
};

class CComboCell : public CCellInfo {
 public:
  void SetComboInfo(CStringList* items, int row, int column, int image, int selection, int hasCompare) override;
  // Editable cells only: a drop-down list under the cell, five rows deeper.
  void BeginEdit(CRect rect, CEditableListCtrl* grid) override;
  // The chosen item; empty when the selection names none.
  CString GetText() override;
  int OnEditCommitted() override { return 1; }

  int m_nSelection = 0;
  std::unique_ptr<CStringList> m_pItems;
};

// One grid row: three cells, owned.
class CRowInfo {
 public:
  static constexpr int kCellCount = 3;
  CRowInfo() = default;
  CRowInfo(const CRowInfo&) = delete;
  CRowInfo& operator=(const CRowInfo&) = delete;
  ~CRowInfo();

  // Takes the three cells (null stands for none).
  void SetCells(CCellInfo* first, CCellInfo* second, CCellInfo* third);
  // 0 until the cells are set, then 3.
  int GetCellCount() const { return m_nCellCount; }
  // Null outside the row or where it has none.
  CCellInfo* GetCell(int index) const;

 private:
  CCellInfo* m_cells[kCellCount] = {nullptr, nullptr, nullptr};
  int m_nCellCount = 0;
};

// The host document of the tool application's active document (one reference), or null.
IModelDoc2* cvUIGridHostDocument();
