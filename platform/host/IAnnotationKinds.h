// The kind-specific side of an annotation (IAnnotation::GetSpecificAnnotation): each kind
// answers its own interface and no other. Texts are numbered as the annotation tool reads them.
#pragma once

#include "platform/com/ComBase.h"

// A note (kind 6): its plain text, its formatted text ("<FONT ...>" tags, "$" codes), whether
// it is a balloon, and its group membership.
struct INote : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E01}")
  virtual HRESULT GetText(BSTR* text) = 0;
  virtual HRESULT GetFormattedText(BSTR* text) = 0;
  // Sets the plain text; the formatted text becomes the same text.
  virtual HRESULT SetText(BSTR text, VARIANT_BOOL* ok) = 0;
  // Sets the formatted text; the plain text becomes it without tags and codes.
  virtual HRESULT SetFormattedText(BSTR text, VARIANT_BOOL* ok) = 0;
  virtual HRESULT IsBalloon(VARIANT_BOOL* balloon) = 0;
  // Whether the note is a member of an annotation group (IAnnotationGroup).
  virtual HRESULT IsInGroup(VARIANT_BOOL* member) = 0;
  // The note's second name: the name a group's members are set by.
  virtual HRESULT GetTagName(BSTR* name) = 0;
};

// A dimension (kind 4): texts 1 to 4 (prefix, value text, suffix, below), hole callouts.
struct IDisplayDimension : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E02}")
  virtual HRESULT IsHoleCallout(VARIANT_BOOL* callout) = 0;
  virtual HRESULT GetText(long which, BSTR* text) = 0;
  virtual HRESULT SetText(long which, BSTR text) = 0;
  // The name of the dimension object the display dimension shows ("D1@Sketch1").
  virtual HRESULT GetDimensionName(BSTR* name) = 0;
};

// A tolerance frame annotation (kind 5): five texts per frame (1-based), then two more.
struct IGtol : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E03}")
  virtual HRESULT GetFrameCount(short* count) = 0;
  virtual HRESULT GetFrameTexts(short frame, BSTR* texts5) = 0;
  virtual HRESULT SetFrameTexts(short frame, BSTR* texts5, VARIANT_BOOL* ok) = 0;
  // The two further texts, numbered 0 and 1; set together (with the flag the tool passes 1).
  virtual HRESULT GetText(long which, BSTR* text) = 0;
  virtual HRESULT SetText2(BSTR text0, BSTR text1, long flag, VARIANT_BOOL* ok) = 0;
};

// A surface finish symbol (kind 7): texts 1 to 10.
struct ISFSymbol : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E04}")
  virtual HRESULT GetText(long which, BSTR* text) = 0;
  virtual HRESULT SetText(long which, BSTR text, VARIANT_BOOL* ok) = 0;
};

// A weld symbol (kind 8): texts 1 to 9; 1 to 4 the first side, 5 to 8 the second. A side is
// written whole, with its attribute; text 9 with the symbol's two attributes.
struct IWeldSymbol : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E05}")
  virtual HRESULT GetText(long which, BSTR* text) = 0;
  virtual HRESULT GetSideAttribute(VARIANT_BOOL firstSide, long* attribute) = 0;
  virtual HRESULT SetSide(VARIANT_BOOL firstSide, long attribute, BSTR* texts4, VARIANT_BOOL* ok) = 0;
  virtual HRESULT GetSymbolAttributes(long* first, long* second) = 0;
  virtual HRESULT SetSymbol(long first, long second, BSTR text9, VARIANT_BOOL* ok) = 0;
};

// A datum feature symbol (kind 2): its label.
struct IDatumTag : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E06}")
  virtual HRESULT GetLabel(BSTR* label) = 0;
  virtual HRESULT SetLabel(BSTR label, VARIANT_BOOL* ok) = 0;
};

// A datum target (kind 3): texts 0 to count - 1.
struct IDatumTarget : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E07}")
  virtual HRESULT GetTextCount(long* count) = 0;
  virtual HRESULT GetText(long index, BSTR* text) = 0;
  virtual HRESULT SetText(long index, BSTR text, VARIANT_BOOL* ok) = 0;
};

// What selects one cell of a table (IAnnotation::Select3).
struct ISelectData : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E08}")
  // Restricts the selection to the cells from (row1, column1) to (row2, column2).
  virtual HRESULT SetCellRange(long row1, long row2, long column1, long column2) = 0;
  virtual HRESULT GetCellRange(long* row1, long* row2, long* column1, long* column2) = 0;
};

// A table (kind 14): cells in rows and columns, a type code per column, and the cells the
// table accepts (merged-away cells are refused).
struct ITableAnnotation : IUnknown {
  HALVORY_IID("{6C1D2E80-7A4B-4C55-9E61-2B3F4A5D6E09}")
  virtual HRESULT GetRowCount(long* rows) = 0;
  virtual HRESULT GetColumnCount(long* columns) = 0;
  virtual HRESULT GetCellText(long row, long column, BSTR* text) = 0;
  virtual HRESULT SetCellText(long row, long column, BSTR text, VARIANT_BOOL* ok) = 0;
  virtual HRESULT IsCellAccepted(long row, long column, VARIANT_BOOL* accepted) = 0;
  virtual HRESULT GetColumnType(long column, long* type) = 0;
  // A new selection data object (ISelectData) for the table's cells.
  virtual HRESULT CreateSelectData(IUnknown** data) = 0;
};
