// The short-lived editors the hole-wizard grid opens over a cell: a unit-aware edit for number
// cells (CInPlaceEdit for lengths, CInPlaceAngEdit for angles) and a drop-down list for choice
// cells (CInPlaceList). An editor lives until it first loses the focus: it then stores what it
// accepted in its cell, tells the grid the new text as an end-of-label-edit notice to the grid's
// parent (which hands it back to the grid), and closes and deletes itself. Return and Escape
// reach the editor before any dialog. Escape cancels: the cell and the grid's text stay as they
// were (the grid still recomputes its rows), and so does an edit whose text was not changed, so
// that looking at a value never rounds it to the shown precision.
#pragma once

#include "controls/qmCvRVNEdit.h"
#include "platform/mfc/Controls.h"

class CComboCell;
class CEditDoubleCell;
struct IModelDoc2;

// What a number cell and the grid ask of an open number editor.
class CInPlaceNumberEditor {
 public:
  virtual ~CInPlaceNumberEditor() = default;
  // Units bound to the document, the value, both bounds inclusive, range message 2810, and
  // whether an empty entry is refused; the value is formatted into the editor's text.
  virtual void SetUp(IModelDoc2* doc, double value, double minimum, double maximum, bool required) = 0;
  // The window over `rect`, a child of the grid; false when it could not be made.
  virtual bool CreateOver(const CRect& rect, CWnd* grid, UINT id) = 0;
  // The formatted value as the window's text, all of it selected, the caret in view.
  virtual void ShowFormattedValue() = 0;
  // The last validation accepted an empty entry.
  virtual bool WasLeftEmpty() const = 0;
  virtual bool WasEscaped() const = 0;
  virtual CEdit& GetEdit() = 0;
};

template <class Base>
class CInPlaceUnitEdit : public Base, public CInPlaceNumberEditor {
 public:
  static constexpr UINT kRangeWarning = WM_USER + 1;

  CInPlaceUnitEdit(CEditDoubleCell* cell, int row, int column) : m_pCell(cell), m_nRow(row), m_nColumn(column) {}

  void SetUp(IModelDoc2* doc, double value, double minimum, double maximum, bool required) override {
    this->Init(doc, value, minimum, maximum, required);
  }
  bool CreateOver(const CRect& rect, CWnd* grid, UINT id) override;
  void ShowFormattedValue() override;
  bool WasLeftEmpty() const override { return this->IsEmpty(); }
  bool WasEscaped() const override { return m_bEscaped; }
  CEdit& GetEdit() override { return *this; }

  // Return and Escape go to the editor itself.
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT OnCreateWindow(WPARAM wParam, LPARAM lParam);
  LRESULT OnCharMessage(WPARAM wParam, LPARAM lParam);
  // The edit lost the focus (its reflected EN_KILLFOCUS): commit, then close.
  void OnCommit();
  LRESULT OnRangeWarning(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  // The window is gone: the cell's editor pointer (when it still names this one) is cleared and
  // the editor deletes itself.
  void PostNcDestroy() override;

 private:
  CEditDoubleCell* m_pCell;
  int m_nRow;
  int m_nColumn;
  bool m_bEscaped = false;
};

class CInPlaceEdit : public CInPlaceUnitEdit<qmCvRVNLenEdit> {
  DECLARE_DYNAMIC(CInPlaceEdit)

 public:
  using CInPlaceUnitEdit::CInPlaceUnitEdit;
};

class CInPlaceAngEdit : public CInPlaceUnitEdit<qmCvRVNAngEdit> {
  DECLARE_DYNAMIC(CInPlaceAngEdit)

 public:
  using CInPlaceUnitEdit::CInPlaceUnitEdit;
};

class CInPlaceList : public CComboBox {
  DECLARE_DYNAMIC(CInPlaceList)

 public:
  CInPlaceList(CComboCell* cell, int row, int column, int selection)
      : m_pCell(cell), m_nRow(row), m_nColumn(column), m_nInitialSelection(selection) {}

  bool WasEscaped() const { return m_bEscaped; }

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT OnCreateWindow(WPARAM wParam, LPARAM lParam);
  LRESULT OnCharMessage(WPARAM wParam, LPARAM lParam);
  // Losing the focus commits the shown choice (not after Escape), then closes.
  void OnKillFocus(CWnd* newWnd);
  // The drop-down closed: the focus goes to the grid, which ends the editor.
  void OnCloseUp();
  DECLARE_MESSAGE_MAP()

 protected:
  void PostNcDestroy() override { delete this; }

 private:
  CComboCell* m_pCell;
  int m_nRow;
  int m_nColumn;
  int m_nInitialSelection;
  bool m_bEscaped = false;
};
