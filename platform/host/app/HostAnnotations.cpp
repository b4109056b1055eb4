// What every annotation, on a model or on a drawing, answers from its own record.
#include <algorithm>

#include "platform/host/IAnnotationKinds.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

// Declares rec in the calling method and returns from it when there is no record. It expands to
// two statements, so it can't be the body of an unbraced if.
#define ANNOTATION_RECORD(rec)      \
  AnnotationRecord* rec = Record(); \
  if (!rec) return E_UNEXPECTED

HRESULT HostAnnotationBase::GetType(long* kind) {
  HOST_REQUEST("IAnnotation::GetType");
  if (!kind) return E_POINTER;
  ANNOTATION_RECORD(a);
  HOST_ANSWER(kind);
  *kind = a->kind;
  return S_OK;
}

HRESULT HostAnnotationBase::GetName(BSTR* name) {
  HOST_REQUEST("IAnnotation::GetName");
  if (!name) return E_POINTER;
  ANNOTATION_RECORD(a);
  *name = SysAllocStringFrom(a->name);
  return S_OK;
}

// Gives the record's plain text; the formatted text is reached through INote::GetFormattedText.
HRESULT HostAnnotationBase::GetText(BSTR* text) {
  HOST_REQUEST("IAnnotation::GetText");
  if (!text) return E_POINTER;
  ANNOTATION_RECORD(a);
  *text = SysAllocStringFrom(a->text);
  return S_OK;
}

// The record is changed before the document is told. The ok pointer is optional.
HRESULT HostAnnotationBase::SetText(BSTR text, VARIANT_BOOL* ok) {
  HOST_REQUEST("IAnnotation::SetText");
  ANNOTATION_RECORD(a);
  a->text = com::ToString(text);
  m_doc->OnChanged();
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

// Copies each stored coordinate, so the caller's array must have room for the whole position.
HRESULT HostAnnotationBase::GetPosition(double* xyz3) {
  HOST_REQUEST("IAnnotation::GetPosition");
  if (!xyz3) return E_POINTER;
  ANNOTATION_RECORD(a);
  std::copy(a->position.begin(), a->position.end(), xyz3);
  return S_OK;
}

}  // namespace halvory::host

// ---- The kinds' own objects ---------------------------------------------------------------------

namespace halvory::host {
namespace {

// A note's plain text from its formatted text: the tags left out, a "$" code after the text too.
std::string PlainOfFormatted(const std::string& formatted) {
  // For "<FONT size=3>12 mm$A" the tag is skipped up to its '>', "12 mm" is copied and the '$'
  // ends the loop, giving "12 mm". A '$' at index 0 is copied as text, so "$5" stays "$5", but a
  // '$' directly after a leading tag already ends the text.
  std::string plain;
  for (size_t i = 0; i < formatted.size();) {
    // Only tags beginning with exactly "<FONT" are dropped; another '<' is copied like an ordinary
    // character.
    if (formatted.compare(i, 5, "<FONT") == 0) {
      const size_t end = formatted.find('>', i);
      // A tag that is never closed is kept as text together with the rest of the string.
      if (end == std::string::npos) {
        plain += formatted.substr(i);
        break;
      }
      i = end + 1;
    } else if (formatted[i] == '$' && i > 0) {
      // Nothing after the code is read, so text that follows it doesn't reach the plain text.
      break;
    } else {
      plain += formatted[i++];
    }
  }
  return plain;
}

// Carries a cell range from the caller to HostAnnotationBase::Select3, which reads it back through
// GetCellRange. The numbers are stored as given and not checked against a table.
class CellSelection final : public com::ComObject<ISelectData> {
 public:
  HRESULT SetCellRange(long row1, long row2, long column1, long column2) override {
    m_cells = {row1, row2, column1, column2};
    return S_OK;
  }
  HRESULT GetCellRange(long* row1, long* row2, long* column1, long* column2) override {
    if (!row1 || !row2 || !column1 || !column2) return E_POINTER;
    *row1 = m_cells[0];
    *row2 = m_cells[1];
    *column1 = m_cells[2];
    *column2 = m_cells[3];
    return S_OK;
  }

 private:
  // Kept as row1, row2, column1, column2, the same order as m_selectedCells. An object whose range
  // was never set answers zeros, whereas a selection without data holds -1 in each place.
  std::array<long, 4> m_cells{0, 0, 0, 0};
};

// One object for every kind; it answers only the interface of its annotation's kind.
class HostAnnotationKind final
    : public com::ComObject<INote, IDisplayDimension, IGtol, ISFSymbol, IWeldSymbol, IDatumTag, IDatumTarget, ITableAnnotation> {
 public:
  explicit HostAnnotationKind(HostAnnotationBase* annotation) : m_annotation(annotation) {}

  // Takes the kind from the record at each query. Once the record can't be found, even IUnknown is
  // refused.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_NOINTERFACE;
    const bool mine = riid == IID_OF(IUnknown) || (a->kind == kAnnotationNote && riid == IID_OF(INote)) ||
                      (a->kind == kAnnotationDimension && riid == IID_OF(IDisplayDimension)) ||
                      (a->kind == kAnnotationGtol && riid == IID_OF(IGtol)) ||
                      (a->kind == kAnnotationSurfaceFinish && riid == IID_OF(ISFSymbol)) ||
                      (a->kind == kAnnotationWeld && riid == IID_OF(IWeldSymbol)) ||
                      (a->kind == kAnnotationDatumFeature && riid == IID_OF(IDatumTag)) ||
                      (a->kind == kAnnotationDatumTarget && riid == IID_OF(IDatumTarget)) ||
                      (a->kind == kAnnotationTable && riid == IID_OF(ITableAnnotation));
    // The base class picks the pointer for the interface asked for; the test above only narrows
    // which ids reach it.
    return mine ? ComObject::QueryInterface(riid, ppv) : E_NOINTERFACE;
  }

  // INote
  HRESULT GetText(BSTR* text) override {
    HOST_REQUEST("INote::GetText");
    return Out(text, [](AnnotationRecord& a) { return a.text; });
  }
  HRESULT GetFormattedText(BSTR* text) override {
    HOST_REQUEST("INote::GetFormattedText");
    // An empty formatted text means that it doesn't differ from the plain text, so the plain text
    // is given.
    return Out(text, [](AnnotationRecord& a) { return a.formatted.empty() ? a.text : a.formatted; });
  }
  HRESULT SetText(BSTR text, VARIANT_BOOL* ok) override {
    HOST_REQUEST("INote::SetText");
    return Change(ok, [&](AnnotationRecord& a) {
      a.text = Str(text);
      // The old formatting belongs to the old text, and GetFormattedText would go on returning it.
      a.formatted.clear();
      return true;
    });
  }
  HRESULT SetFormattedText(BSTR text, VARIANT_BOOL* ok) override {
    HOST_REQUEST("INote::SetFormattedText");
    return Change(ok, [&](AnnotationRecord& a) {
      a.formatted = Str(text);
      // Both forms are updated together, so that GetText and GetFormattedText describe the same
      // note.
      a.text = PlainOfFormatted(a.formatted);
      // "10 mm" has no tag or code, so both forms are equal and only the plain one is kept.
      if (a.formatted == a.text) a.formatted.clear();
      return true;
    });
  }
  HRESULT IsBalloon(VARIANT_BOOL* balloon) override {
    HOST_REQUEST("INote::IsBalloon");
    return Flag(balloon, [](AnnotationRecord& a) { return a.balloon; });
  }
  HRESULT IsInGroup(VARIANT_BOOL* member) override {
    HOST_REQUEST("INote::IsInGroup");
    // Membership is asked of the annotation object, as it depends on where the note lives and not
    // on a field of the record.
    return Flag(member, [this](AnnotationRecord&) { return m_annotation->IsGroupMember(); });
  }
  HRESULT GetTagName(BSTR* name) override {
    HOST_REQUEST("INote::GetTagName");
    return Out(name, [](AnnotationRecord& a) { return a.tagName; });
  }

  // IDisplayDimension
  HRESULT IsHoleCallout(VARIANT_BOOL* callout) override {
    HOST_REQUEST("IDisplayDimension::IsHoleCallout");
    return Flag(callout, [](AnnotationRecord& a) { return a.holeCallout; });
  }
  // Which text a number means depends on the annotation's kind; Slot turns it into an index.
  HRESULT GetText(long which, BSTR* text) override {
    HOST_REQUEST("IAnnotationKind::GetText");
    return NumberedText(which, text);
  }
  // There is no ok to report through, so passing null makes Change answer a refused number with
  // E_INVALIDARG.
  HRESULT SetText(long which, BSTR text) override {
    HOST_REQUEST("IDisplayDimension::SetText");
    return SetNumbered(which, text, nullptr);
  }
  HRESULT GetDimensionName(BSTR* name) override {
    HOST_REQUEST("IDisplayDimension::GetDimensionName");
    // A dimension without a name of its own goes by the annotation's name.
    return Out(name, [](AnnotationRecord& a) { return a.dimensionName.empty() ? a.name : a.dimensionName; });
  }

  // IGtol
  HRESULT GetFrameCount(short* count) override {
    HOST_REQUEST("IGtol::GetFrameCount");
    if (!count) return E_POINTER;
    // The texts hold five entries for each frame and then two further ones. With 12 texts there
    // are (12 - 2) / 5 = 2 frames; with fewer than two texts the count is 0.
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    *count = short(a->texts.size() >= 2 ? (a->texts.size() - 2) / 5 : 0);
    return S_OK;
  }
  HRESULT GetFrameTexts(short frame, BSTR* texts5) override {
    HOST_REQUEST("IGtol::GetFrameTexts");
    if (!texts5) return E_POINTER;
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    if (!FrameExists(*a, frame)) return E_INVALIDARG;
    // Frames count from 1, so frame 2 reads texts 5 to 9. Each string is newly allocated and is
    // the caller's to free.
    for (int i = 0; i < 5; ++i) texts5[i] = SysAllocStringFrom(a->texts[size_t((frame - 1) * 5 + i)]);
    return S_OK;
  }
  HRESULT SetFrameTexts(short frame, BSTR* texts5, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IGtol::SetFrameTexts");
    if (!texts5) return E_POINTER;
    return Change(ok, [&](AnnotationRecord& a) {
      // Only existing frames can be written. The list isn't enlarged here, which would shift the
      // two further texts from their place at the end.
      if (!FrameExists(a, frame)) return false;
      for (int i = 0; i < 5; ++i) a.texts[size_t((frame - 1) * 5 + i)] = Str(texts5[i]);
      return true;
    });
  }
  // Sets the two texts that follow the frames, found from the end of the list because their index
  // depends on the number of frames. The third argument is ignored.
  HRESULT SetText2(BSTR text0, BSTR text1, long, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IGtol::SetText2");
    return Change(ok, [&](AnnotationRecord& a) {
      if (a.texts.size() < 2) return false;
      a.texts[a.texts.size() - 2] = Str(text0);
      a.texts[a.texts.size() - 1] = Str(text1);
      return true;
    });
  }

  // ISFSymbol, IDatumTarget
  HRESULT SetText(long which, BSTR text, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IAnnotationKind::SetText");
    return SetNumbered(which, text, ok);
  }
  HRESULT GetTextCount(long* count) override {
    HOST_REQUEST("IDatumTarget::GetTextCount");
    if (!count) return E_POINTER;
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    HOST_ANSWER(count);
    *count = long(a->texts.size());
    return S_OK;
  }

  // IWeldSymbol
  HRESULT GetSideAttribute(VARIANT_BOOL firstSide, long* attribute) override {
    HOST_REQUEST("IWeldSymbol::GetSideAttribute");
    if (!attribute) return E_POINTER;
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    *attribute = Attribute(*a, firstSide ? 0 : 1);
    return S_OK;
  }
  // Replaces one side's four texts and its attribute; the other side keeps its own.
  HRESULT SetSide(VARIANT_BOOL firstSide, long attribute, BSTR* texts4, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IWeldSymbol::SetSide");
    if (!texts4) return E_POINTER;
    return Change(ok, [&](AnnotationRecord& a) {
      // Makes room for the full layout before writing: texts 0 to 3 for the first side, 4 to 7 for
      // the second and 8 for the symbol. Taking the larger size means that existing entries aren't
      // cut off.
      a.texts.resize(std::max<size_t>(a.texts.size(), 9));
      a.attributes.resize(std::max<size_t>(a.attributes.size(), 4));
      const size_t first = firstSide ? 0 : 4;
      for (size_t i = 0; i < 4; ++i) a.texts[first + i] = Str(texts4[i]);
      a.attributes[firstSide ? 0 : 1] = attribute;
      return true;
    });
  }
  HRESULT GetSymbolAttributes(long* first, long* second) override {
    HOST_REQUEST("IWeldSymbol::GetSymbolAttributes");
    if (!first || !second) return E_POINTER;
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    *first = Attribute(*a, 2);
    *second = Attribute(*a, 3);
    return S_OK;
  }
  // Writes only the symbol's two attributes and its ninth text, at index 8. The lists are enlarged
  // first, because this may be called before SetSide.
  HRESULT SetSymbol(long first, long second, BSTR text9, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IWeldSymbol::SetSymbol");
    return Change(ok, [&](AnnotationRecord& a) {
      a.texts.resize(std::max<size_t>(a.texts.size(), 9));
      a.attributes.resize(std::max<size_t>(a.attributes.size(), 4));
      a.attributes[2] = first;
      a.attributes[3] = second;
      a.texts[8] = Str(text9);
      return true;
    });
  }

  // IDatumTag
  HRESULT GetLabel(BSTR* label) override {
    HOST_REQUEST("IDatumTag::GetLabel");
    // The label is stored as the record's plain text, the same field that IAnnotation::GetText
    // returns.
    return Out(label, [](AnnotationRecord& a) { return a.text; });
  }
  HRESULT SetLabel(BSTR label, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IDatumTag::SetLabel");
    return Change(ok, [&](AnnotationRecord& a) {
      a.text = Str(label);
      return true;
    });
  }

  // ITableAnnotation
  HRESULT GetRowCount(long* rows) override {
    HOST_REQUEST("ITableAnnotation::GetRowCount");
    return Number(rows, [](AnnotationRecord& a) { return a.rows; });
  }
  HRESULT GetColumnCount(long* columns) override {
    HOST_REQUEST("ITableAnnotation::GetColumnCount");
    return Number(columns, [](AnnotationRecord& a) { return a.columns; });
  }
  HRESULT GetCellText(long row, long column, BSTR* text) override {
    HOST_REQUEST("ITableAnnotation::GetCellText");
    if (!text) return E_POINTER;
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    // Cells are stored row after row. In a table of three columns, row 1 and column 2 give 1 * 3 +
    // 2 = 5.
    if (!CellExists(*a, row, column)) return E_INVALIDARG;
    *text = SysAllocStringFrom(a->texts[size_t(row * a->columns + column)]);
    return S_OK;
  }
  HRESULT SetCellText(long row, long column, BSTR text, VARIANT_BOOL* ok) override {
    HOST_REQUEST("ITableAnnotation::SetCellText");
    return Change(ok, [&](AnnotationRecord& a) {
      // A cell outside the table is refused through Change, so nothing is written and the document
      // isn't notified.
      if (!CellExists(a, row, column)) return false;
      a.texts[size_t(row * a.columns + column)] = Str(text);
      return true;
    });
  }
  HRESULT IsCellAccepted(long row, long column, VARIANT_BOOL* accepted) override {
    HOST_REQUEST("ITableAnnotation::IsCellAccepted");
    // Refused cells are listed by the same row-by-row index as the texts. A cell that doesn't
    // exist answers false rather than an error.
    return Flag(accepted, [&](AnnotationRecord& a) {
      return CellExists(a, row, column) &&
             std::find(a.refusedCells.begin(), a.refusedCells.end(), row * a.columns + column) == a.refusedCells.end();
    });
  }
  // Makes an empty range for the caller to fill with SetCellRange and pass to Select3. The
  // returned reference belongs to the caller.
  HRESULT CreateSelectData(IUnknown** data) override {
    HOST_REQUEST("ITableAnnotation::CreateSelectData");
    if (!data) return E_POINTER;
    *data = static_cast<ISelectData*>(new CellSelection);
    return S_OK;
  }
  HRESULT GetColumnType(long column, long* type) override {
    HOST_REQUEST("ITableAnnotation::GetColumnType");
    // A column without a stored type, or with a number out of range, answers 0 and S_OK.
    return Number(type, [&](AnnotationRecord& a) {
      return column >= 0 && size_t(column) < a.columnTypes.size() ? a.columnTypes[size_t(column)] : 0L;
    });
  }

 private:
  // Common path of the text getters: check the pointer, find the record, then hand out a new
  // string. The read function is called only with a record that exists.
  template <class F>
  HRESULT Out(BSTR* out, F read) {
    if (!out) return E_POINTER;
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    *out = SysAllocStringFrom(read(*a));
    return S_OK;
  }
  template <class F>
  HRESULT Flag(VARIANT_BOOL* out, F read) {
    if (!out) return E_POINTER;
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    *out = read(*a) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  template <class F>
  HRESULT Number(long* out, F read) {
    if (!out) return E_POINTER;
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    *out = read(*a);
    return S_OK;
  }
  // The setters here go through this. The change function returns false to refuse, and must do so
  // before it alters the record, since nothing is rolled back.
  template <class F>
  HRESULT Change(VARIANT_BOOL* ok, F change) {
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    const bool done = change(*a);
    // The document hears only of changes that were made.
    if (done && m_annotation->Document()) m_annotation->Document()->OnChanged(0, false);
    if (ok) *ok = done ? VARIANT_TRUE : VARIANT_FALSE;
    // A refusal is reported once: with ok given, the call returns S_OK and ok holds VARIANT_FALSE;
    // without it, E_INVALIDARG is the only sign.
    return done || ok ? S_OK : E_INVALIDARG;
  }
  // A dimension's, surface finish's and weld's texts count from 1, a datum target's and the
  // tolerance's two further texts from 0.
  size_t Slot(const AnnotationRecord& a, long which) const {
    // With 12 texts, a tolerance's number 1 gives 12 - 2 + 1 = 11, the last entry. The value
    // size_t(-1) is larger than any list, so callers turn it away with their ordinary bounds test.
    if (a.kind == kAnnotationGtol) return a.texts.size() >= 2 && which >= 0 && which < 2 ? a.texts.size() - 2 + size_t(which) : size_t(-1);
    if (a.kind == kAnnotationDatumTarget) return which >= 0 ? size_t(which) : size_t(-1);
    return which >= 1 ? size_t(which - 1) : size_t(-1);
  }
  HRESULT NumberedText(long which, BSTR* text) {
    if (!text) return E_POINTER;
    AnnotationRecord* a = m_annotation->Data();
    if (!a) return E_UNEXPECTED;
    const size_t slot = Slot(*a, which);
    // A text that was never set reads as an empty string with S_OK, except for a datum target,
    // where the number itself counts as invalid. The out string is filled in both cases.
    if (slot >= a->texts.size()) {
      *text = SysAllocStringFrom(std::string());
      return a->kind == kAnnotationDatumTarget ? E_INVALIDARG : S_OK;
    }
    *text = SysAllocStringFrom(a->texts[slot]);
    return S_OK;
  }
  HRESULT SetNumbered(long which, BSTR text, VARIANT_BOOL* ok) {
    return Change(ok, [&](AnnotationRecord& a) {
      const size_t slot = Slot(a, which);
      // Dimensions, surface finishes and welds may grow up to a fixed number of texts. Other kinds
      // can replace only the texts they already have.
      const size_t limit = a.kind == kAnnotationDimension ? 4 : a.kind == kAnnotationSurfaceFinish ? 10 : a.kind == kAnnotationWeld ? 9 : a.texts.size();
      if (slot >= limit) return false;
      // Entries skipped over become empty: setting text 3 of a dimension that has one text gives
      // slot 2, a list of three, and an empty text 2.
      if (slot >= a.texts.size()) a.texts.resize(slot + 1);
      a.texts[slot] = Str(text);
      return true;
    });
  }
  static bool FrameExists(const AnnotationRecord& a, short frame) {
    // The size is tested before the subtraction, which is unsigned and would wrap round to a huge
    // number of frames.
    return frame >= 1 && a.texts.size() >= 2 && size_t(frame) <= (a.texts.size() - 2) / 5;
  }
  static bool CellExists(const AnnotationRecord& a, long row, long column) {
    // The text list must match rows times columns exactly. Otherwise no cell counts as existing,
    // which keeps the index computed from row and column within the list.
    return row >= 0 && column >= 0 && row < a.rows && column < a.columns && a.texts.size() == size_t(a.rows * a.columns);
  }
  static long Attribute(const AnnotationRecord& a, size_t i) { return i < a.attributes.size() ? a.attributes[i] : 0; }

  // Holds the annotation and not its record, so the record is looked up afresh for each call and
  // the annotation lives at least as long as this object.
  ComPtr<HostAnnotationBase> m_annotation;
};

}  // namespace

// Makes a new object on each call. They share the annotation's record, so a change through one is
// seen through the others.
HRESULT HostAnnotationBase::GetSpecificAnnotation(IUnknown** specific) {
  HOST_REQUEST("IAnnotation::GetSpecificAnnotation");
  if (!specific) return E_POINTER;
  *specific = nullptr;
  ANNOTATION_RECORD(a);
  // The cast through INote is needed because the object inherits IUnknown once for each of its
  // interfaces. Callers then query for the interface of the kind. An unlisted kind gives null and
  // S_FALSE.
  switch (a->kind) {
    case kAnnotationDatumFeature:
    case kAnnotationDatumTarget:
    case kAnnotationDimension:
    case kAnnotationGtol:
    case kAnnotationNote:
    case kAnnotationSurfaceFinish:
    case kAnnotationWeld:
    case kAnnotationTable:
      *specific = static_cast<INote*>(new HostAnnotationKind(this));
      return S_OK;
    default:
      return S_FALSE;
  }
}

// Turns the stored hidden flag round: 1 when shown, 0 when hidden.
HRESULT HostAnnotationBase::GetVisible(long* state) {
  HOST_REQUEST("IAnnotation::GetVisible");
  if (!state) return E_POINTER;
  ANNOTATION_RECORD(a);
  HOST_ANSWER(state);
  *state = a->hidden ? 0 : 1;
  return S_OK;
}

// Adds the annotation to the document's selection and notes which table cells were meant, if the
// caller passed a cell range.
HRESULT HostAnnotationBase::Select3(VARIANT_BOOL append, IUnknown* data, VARIANT_BOOL* ok) {
  HOST_REQUEST("IAnnotation::Select3");
  ANNOTATION_RECORD(a);
  (void)a;
  // Without append the new entry replaces the earlier selection, so clearing has to come before
  // the push.
  if (!append) m_doc->Selection().clear();
  SelectionEntry entry;
  // The entry holds a reference, which keeps the annotation alive while it stays selected.
  entry.object = ComPtr<IUnknown>(static_cast<IAnnotation*>(this));
  entry.type = kSelNote;
  m_doc->Selection().push_back(entry);
  // Reset on each selection, so that a range from an earlier call doesn't linger when no data is
  // passed now.
  m_selectedCells = {-1, -1, -1, -1};
  if (data) {
    ComPtr<ISelectData> cells;
    // Data that doesn't offer ISelectData is ignored: the annotation is still selected and the
    // cells stay at -1.
    data->QueryInterface(IID_OF(ISelectData), reinterpret_cast<void**>(cells.Put()));
    if (cells) cells->GetCellRange(&m_selectedCells[0], &m_selectedCells[1], &m_selectedCells[2], &m_selectedCells[3]);
  }
  if (ok) *ok = VARIANT_TRUE;
  return S_OK;
}

}  // namespace halvory::host

#undef ANNOTATION_RECORD
