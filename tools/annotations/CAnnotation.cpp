/*
 * Presents each host annotation as a walk over its text parts, so that one engine can search and
 * replace in notes, dimensions, frames, symbols and tables alike. CreateAnnotationWrapper picks
 * the wrapper by the host's kind number; direction 1 starts a walk before the first part, 0 at the
 * far end. NextPart and PreviousPart return a text and tell the engine through SetDone and
 * SetAtStart when an end is reached. WriteText goes to the part the walk last stood on, so
 * wrappers with several parts need a step before a write. Host interfaces are fetched through
 * KindInterface and released by whoever fetched them.
 */
#include "tools/annotations/CAnnotation.h"

#include <algorithm>

#include "framework/BstrArg.h"
#include "framework/CResHandleScope.h"
#include "platform/host/IAnnotation.h"
#include "platform/host/IAnnotationKinds.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"
#include "tools/annotations/CAnnotationEngine.h"
#include "tools/annotations/CAnnotationWalkers.h"
#include "tools/annotations/CMessageBoxEx.h"
#include "tools/annotations/LumetraIds.h"
#include "tools/annotations/qmFnRplFormatText.h"
#include "tools/annotations/qmlmtCvApp.h"

namespace {

CString TakeText(BSTR text) { return TakeBstr(text); }

// A null annotation gives kind 0, which the factory turns into COtherAnnotation and
// AnnotationKindBit into 0.
long KindOf(IAnnotation* annotation) {
  long kind = 0;
  if (annotation) annotation->GetType(&kind);
  return kind;
}

}  // namespace

// ---- CAnnotation ---------------------------------------------------------------------------------

CAnnotation::CAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction)
    : m_pAnnotation(annotation), m_pEngine(engine), m_nDirection(direction) {
  if (m_pAnnotation) {
    // The wrapper keeps its own reference, which the destructor gives back.
    m_pAnnotation->AddRef();
    BSTR name = nullptr;
    m_pAnnotation->GetName(&name);
    m_strName = TakeText(name);
  }
  // The document pointer is kept as the engine hands it out and the destructor does not release
  // it, so the document must outlive the wrapper.
  m_pDocument = engine ? engine->GetHostDocument() : nullptr;
  if (m_pDocument) m_pDocument->GetSelectionManager(&m_pSelectionSource);
}

CAnnotation::~CAnnotation() {
  ReleaseAndClear(m_pSelectionSource);
  ReleaseAndClear(m_pAnnotation);
}

// Asks the annotation's specific object for interface T. The result is null when there is no
// annotation or the object is of another kind; otherwise it carries a reference that the caller
// must release.
template <class T>
T* CAnnotation::KindInterface() {
  if (!m_pAnnotation) return nullptr;
  IUnknown* specific = nullptr;
  m_pAnnotation->GetSpecificAnnotation(&specific);
  if (!specific) return nullptr;
  T* kind = nullptr;
  specific->QueryInterface(IID_OF(T), reinterpret_cast<void**>(&kind));
  specific->Release();
  return kind;
}

int CAnnotation::DocumentType() {
  if (!m_pDocument) return 0;
  IModelDoc* doc = nullptr;
  m_pDocument->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc));
  long type = 0;
  if (doc) {
    doc->GetType(&type);
    doc->Release();
  }
  return int(type);
}

void CAnnotation::RefreshDocument() {
  const int type = DocumentType();
  // Only document types 1 and 3 are redrawn. A null document has type 0 and leaves here too,
  // before m_pDocument is used below.
  if (type != 1 && type != 3) return;
  IModelDoc* doc = nullptr;
  m_pDocument->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc));
  if (doc) {
    doc->GraphicsRedraw2();
    doc->Release();
  }
}

int CAnnotation::Select(IUnknown* data) {
  // An annotation already selected is not selected again unless the caller brings selection data,
  // which may name another place in it.
  if (m_bSelected && !data) return 1;
  if (!m_pAnnotation || !m_pSelectionSource || !m_pDocument) return 0;
  IModelDoc* doc = nullptr;
  m_pDocument->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&doc));
  if (doc) {
    // The old selection is dropped first, so that the annotation ends up selected alone.
    doc->ClearSelection2(VARIANT_TRUE);
    doc->Release();
  }
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_pAnnotation->Select3(VARIANT_FALSE, data, &ok);
  const long kind = KindOf(m_pAnnotation);
  // Kind 14 is the table: its cells change under the same wrapper, so it is not marked as selected
  // and the next call selects again.
  if (ok == VARIANT_TRUE && kind != 14) m_bSelected = 1;
  return ok == VARIANT_TRUE ? 1 : 0;
}

// ---- Notes and datum feature symbols ------------------------------------------------------------

CString CNoteAnnotation::ReadText() {
  INote* note = KindInterface<INote>();
  if (!note) return CString();
  BSTR text = nullptr;
  note->GetText(&text);
  note->Release();
  return TakeText(text);
}

CString CNoteAnnotation::NextPart() {
  // A note has a single text, so the first step forward is also the last; PreviousPart reports the
  // start in the same way.
  m_pEngine->SetDone(1);
  return ReadText();
}

CString CNoteAnnotation::PreviousPart() {
  m_pEngine->SetAtStart(1);
  return ReadText();
}

// Writes in one of three ways: a note with formatting is spliced, a plain note in a group goes
// through the engine's group write, and any other note takes the text directly.
void CNoteAnnotation::WriteText(CString text) {
  INote* note = KindInterface<INote>();
  if (!note) return;
  BSTR formattedText = nullptr, plainText = nullptr;
  note->GetFormattedText(&formattedText);
  note->GetText(&plainText);
  const CString formatted = TakeText(formattedText), plain = TakeText(plainText);
  VARIANT_BOOL inGroup = VARIANT_FALSE;
  note->IsInGroup(&inGroup);
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (formatted.CompareNoCase(plain) != 0) {
    // The formatted text carries tags or codes: splice the match so that every run keeps them.
    qmFnRplFormatText splice(formatted);
    splice.Parse();
    const int start = m_pEngine->GetMatchStart();
    // Only the matched range is replaced: a match at 4 with a find text of length 3 covers 4 to 7.
    // The replacement comes from the engine, and the text argument is not used on this path.
    splice.ReplaceRange(start, start + LmtLength(m_pEngine->GetFindText()), m_pEngine->GetReplaceText());
    const CString rebuilt = splice.GetFormattedText();
    note->SetFormattedText(BstrArg(rebuilt), &ok);
    // The group gets the rebuilt formatted text as well, under the annotation's name read in the
    // constructor.
    if (inGroup == VARIANT_TRUE) m_pEngine->SetThroughGroup(m_strName, rebuilt);
  } else if (inGroup == VARIANT_TRUE) {
    m_pEngine->SetThroughGroup(m_strName, text);
  } else {
    note->SetText(BstrArg(text), &ok);
  }
  if (IModelDoc2* doc = m_pDocument) doc->RefreshViews();
  note->Release();
  RefreshDocument();
}

CString CDatumFeatureSymAnnotation::ReadText() {
  IDatumTag* tag = KindInterface<IDatumTag>();
  if (!tag) return CString();
  BSTR label = nullptr;
  tag->GetLabel(&label);
  tag->Release();
  return TakeText(label);
}

CString CDatumFeatureSymAnnotation::NextPart() {
  m_pEngine->SetDone(1);
  return ReadText();
}

CString CDatumFeatureSymAnnotation::PreviousPart() {
  m_pEngine->SetAtStart(1);
  return ReadText();
}

void CDatumFeatureSymAnnotation::WriteText(CString text) {
  IDatumTag* tag = KindInterface<IDatumTag>();
  if (!tag) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  tag->SetLabel(BstrArg(text), &ok);
  tag->Release();
  RefreshDocument();
}

// ---- Datum targets --------------------------------------------------------------------------------

CString CDatumTargetAnnotation::NextPart() {
  IDatumTarget* target = KindInterface<IDatumTarget>();
  if (!target) {
    m_pEngine->SetDone(1);
    return CString();
  }
  // The count is read while the index is still negative, that is before the first text, and kept
  // for the rest of the walk.
  if (m_nIndex < 0) {
    long count = 0;
    target->GetTextCount(&count);
    m_nCount = int(count);
  }
  CString text;
  if (m_nCount > 0) {
    ++m_nIndex;
    // With two texts, steps one and two return texts 0 and 1; the third finds the index at 2,
    // reports the end and returns an empty text. WriteText then refuses, as the index is outside
    // the texts.
    if (m_nIndex < m_nCount) {
      BSTR t = nullptr;
      target->GetText(m_nIndex, &t);
      text = TakeText(t);
    } else {
      m_pEngine->SetDone(1);
    }
  } else {
    m_pEngine->SetDone(1);
  }
  target->Release();
  return text;
}

CString CDatumTargetAnnotation::PreviousPart() {
  // A step back reports the start and then reads on in forward order.
  m_pEngine->SetAtStart(1);
  return NextPart();
}

void CDatumTargetAnnotation::WriteText(CString text) {
  if (m_nIndex < 0 || m_nIndex >= m_nCount) return;
  IDatumTarget* target = KindInterface<IDatumTarget>();
  if (!target) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  target->SetText(m_nIndex, BstrArg(text), &ok);
  target->Release();
  RefreshDocument();
}

// ---- Dimensions -----------------------------------------------------------------------------------

CDimensionAnnotation::CDimensionAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction)
    : CAnnotation(annotation, engine, direction), m_nIndex(direction == 1 ? -1 : 4) {
  // Unlike the note wrappers, this one holds its interface for its whole life; the destructor
  // releases it.
  m_pDisplayDimension = KindInterface<IDisplayDimension>();
  if (m_pDisplayDimension) {
    BSTR name = nullptr;
    m_pDisplayDimension->GetDimensionName(&name);
    // The dimension's own name replaces the annotation name taken by the base constructor.
    m_strName = TakeText(name);
  }
}

CDimensionAnnotation::~CDimensionAnnotation() { ReleaseAndClear(m_pDisplayDimension); }

bool CDimensionAnnotation::IsHoleCallout() {
  VARIANT_BOOL callout = VARIANT_FALSE;
  if (m_pDisplayDimension) m_pDisplayDimension->IsHoleCallout(&callout);
  return callout == VARIANT_TRUE;
}

// The host counts the texts from 1 and m_nIndex from 0, hence the + 1 in the callers. The callers
// also check the pointer, which is used here unchecked.
CString CDimensionAnnotation::Read(int number) {
  BSTR text = nullptr;
  m_pDisplayDimension->GetText(number, &text);
  return TakeText(text);
}

CString CDimensionAnnotation::NextPart() {
  m_nDirection = 1;
  if (!m_pDisplayDimension) {
    m_pEngine->SetDone(1);
    return CString();
  }
  CString text;
  // Empty texts are passed over. If text 1 is empty and text 2 reads 2x, the first step forward
  // returns 2x with the index at 1.
  while (text.IsEmpty() && m_nIndex < m_nTextCount) {
    ++m_nIndex;
    if (m_nIndex < 0 || m_nIndex > 3) continue;
    text = Read(m_nIndex + 1);
    if (m_nIndex == 0) m_pEngine->SetDone(0);
    // The end is reported together with the fourth text, not one step later.
    if (m_nIndex == 3) m_pEngine->SetDone(1);
  }
  return text;
}

CString CDimensionAnnotation::PreviousPart() {
  if (!m_pDisplayDimension) {
    m_pEngine->SetAtStart(1);
    return CString();
  }
  // The index is already on the first text: the start is reported, the loop below does not run and
  // the result is empty.
  if (m_nIndex == 0) {
    m_pEngine->SetAtStart(1);
    m_pEngine->SetDone(0);
  }
  CString text;
  while (text.IsEmpty() && m_nIndex > 0) {
    --m_nIndex;
    text = Read(m_nIndex + 1);
    if (m_nIndex == 0 || m_nIndex == 3) {
      m_pEngine->SetAtStart(0);
      m_pEngine->SetDone(1);
    }
  }
  return text;
}

void CDimensionAnnotation::WriteText(CString text) {
  // The index starts at -1 or 4, both outside the four texts, so a write before the first step
  // does nothing.
  if (!m_pDisplayDimension || m_nIndex < 0 || m_nIndex > 3) return;
  m_pDisplayDimension->SetText(m_nIndex + 1, BstrArg(text));
  RefreshDocument();
}

// ---- Tolerance frames -----------------------------------------------------------------------------

CGTolAnnotation::CGTolAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction)
    : CAnnotation(annotation, engine, direction) {
  m_pGtol = KindInterface<IGtol>();
  if (m_pGtol) m_pGtol->GetFrameCount(&m_nFrames);
  if (direction == 0) {
    // Parts 0 to 4 are the texts of one frame. Parts 5 and 6 belong to the whole symbol and are
    // visited with the last frame, so a backward walk starts at part 6 there.
    m_nFrame = m_nFrames;
    m_nPart = 6;
  }
}

CGTolAnnotation::~CGTolAnnotation() {
  FreeFrame();
  ReleaseAndClear(m_pGtol);
}

void CGTolAnnotation::FreeFrame() {
  delete[] m_pFrameTexts;
  // A null buffer means that the current frame has not been read; both walks and WriteText test
  // for it.
  m_pFrameTexts = nullptr;
}

void CGTolAnnotation::ReadFrame() {
  FreeFrame();
  m_pFrameTexts = new CString[5];
  BSTR texts[5] = {};
  if (m_pGtol) m_pGtol->GetFrameTexts(m_nFrame, texts);
  for (int i = 0; i < 5; ++i) m_pFrameTexts[i] = TakeText(texts[i]);
}

CString CGTolAnnotation::Further(int which) {
  BSTR text = nullptr;
  if (m_pGtol) m_pGtol->GetText(which, &text);
  return TakeText(text);
}

CString CGTolAnnotation::NextPart() {
  if (!m_pGtol || m_nFrames <= 0) {
    m_pEngine->SetDone(1);
    return CString();
  }
  // A backward walk that ended at the start has already returned part 0 of frame 1, so turning
  // round continues with part 1.
  if (m_nDirection == 0 && m_nFrame == 1 && m_nPart <= 0) m_nPart = 1;
  m_nDirection = 1;
  CString text;
  while (text.IsEmpty()) {
    if (m_nFrame > m_nFrames || m_nFrame < 1) {
      m_pEngine->SetDone(1);
      return CString();
    }
    const bool last = m_nFrame == m_nFrames;
    // Frames count from 1. With two frames the order is parts 0 to 4 of frame 1, then parts 0 to 6
    // of frame 2.
    if (m_nPart >= 7 || (!last && m_nPart >= 5)) {
      FreeFrame();
      ++m_nFrame;
      m_nPart = 0;
      continue;
    }
    if (m_nPart == 0 || !m_pFrameTexts) {
      if (m_nPart == 0 || !m_pFrameTexts) ReadFrame();
      if (m_nFrame == 1 && m_nPart == 0) m_pEngine->SetDone(0);
    }
    text = m_nPart <= 4 ? m_pFrameTexts[m_nPart] : Further(m_nPart - 5);
    // m_nPart moves on before the text is returned, so the place just read is kept apart for
    // WriteText.
    m_nLastPart = m_nPart;
    m_nLastFrame = m_nFrame;
    ++m_nPart;
    if (last && m_nLastPart == 6) {
      m_pEngine->SetDone(1);
      return text;
    }
  }
  return text;
}

CString CGTolAnnotation::PreviousPart() {
  if (!m_pGtol || m_nFrames <= 0) {
    m_pEngine->SetAtStart(1);
    return CString();
  }
  m_nDirection = 0;
  CString text;
  while (text.IsEmpty()) {
    if (m_nFrame < 1 || m_nFrame > m_nFrames) {
      m_pEngine->SetAtStart(1);
      return CString();
    }
    const bool last = m_nFrame == m_nFrames;
    // Frames other than the last have no parts 5 and 6; there the part number is just lowered
    // until it reaches 4.
    if (m_nPart >= 5) {
      if (last) {
        text = Further(m_nPart - 5);
        m_pEngine->SetAtStart(0);
        if (m_nPart == 5) m_pEngine->SetDone(0);
        m_nLastPart = m_nPart;
        m_nLastFrame = m_nFrame;
      }
      m_nPart = std::min(m_nPart, 6) - 1;
      continue;
    }
    // Part 4 is where a backward walk enters a frame, so the frame's texts are read afresh here.
    if (m_nPart == 4 || !m_pFrameTexts) ReadFrame();
    text = m_pFrameTexts[std::max(m_nPart, 0)];
    m_nLastPart = std::max(m_nPart, 0);
    m_nLastFrame = m_nFrame;
    if (m_nPart <= 0) {
      if (m_nFrame == 1) {
        m_nPart = 0;
        m_pEngine->SetAtStart(1);
        return text;
      }
      // Part 0 of a later frame is done: the walk moves to part 4 of the frame before it, and this
      // happens before the text just read is returned.
      --m_nFrame;
      FreeFrame();
      m_nPart = 4;
      continue;
    }
    --m_nPart;
  }
  return text;
}

void CGTolAnnotation::WriteText(CString text) {
  if (!m_pGtol || m_nLastPart < 0) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (m_nLastPart <= 4) {
    // After a backward step that returned part 0 of frame 2, m_nFrame is already 1 and the buffer
    // is gone. The frame of the last part is then read again, with m_nFrame changed only for that
    // call.
    if (!m_pFrameTexts || m_nLastFrame != m_nFrame) {
      const short frame = m_nFrame;
      m_nFrame = m_nLastFrame;
      ReadFrame();
      m_nFrame = frame;
    }
    m_pFrameTexts[m_nLastPart] = text;
    // The host takes the five texts together, so the other four go back as read. The named BstrArg
    // objects live until the call is over.
    BstrArg t0(m_pFrameTexts[0]), t1(m_pFrameTexts[1]), t2(m_pFrameTexts[2]), t3(m_pFrameTexts[3]), t4(m_pFrameTexts[4]);
    BSTR texts[5] = {t0, t1, t2, t3, t4};
    m_pGtol->SetFrameTexts(m_nLastFrame, texts, &ok);
  } else {
    // Both further texts are written in one call, so the unchanged one is read first. Part 5 is
    // further[0] and part 6 is further[1].
    CString further[2] = {Further(0), Further(1)};
    further[m_nLastPart - 5] = text;
    m_pGtol->SetText2(BstrArg(further[0]), BstrArg(further[1]), 1, &ok);
  }
  RefreshDocument();
}

// ---- Surface finish symbols -----------------------------------------------------------------------

CSurfaceFinishAnnotation::CSurfaceFinishAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction)
    : CAnnotation(annotation, engine, direction), m_nIndex(direction == 1 ? 0 : 10) {}

CString CSurfaceFinishAnnotation::ReadText(int) {
  ISFSymbol* symbol = KindInterface<ISFSymbol>();
  if (!symbol) return CString();
  BSTR text = nullptr;
  symbol->GetText(m_nIndex, &text);
  symbol->Release();
  // PreviousPart moves m_nIndex after reading, so WriteText needs the index of the text that was
  // really read.
  m_nLastIndex = m_nIndex;
  return TakeText(text);
}

CString CSurfaceFinishAnnotation::NextPart() {
  ISFSymbol* symbol = KindInterface<ISFSymbol>();
  if (!symbol) {
    m_pEngine->SetDone(1);
    return CString();
  }
  // The interface was fetched only to learn whether there is one; ReadText fetches its own.
  symbol->Release();
  ++m_nIndex;
  // The texts are numbered 1 to 10. Past the last one the index is held at 10 and the end is
  // reported with an empty text; empty texts on the way are returned, not skipped.
  if (m_nIndex > 10) {
    m_nIndex = 10;
    m_pEngine->SetDone(1);
    return CString();
  }
  return ReadText(1);
}

CString CSurfaceFinishAnnotation::PreviousPart() {
  ISFSymbol* symbol = KindInterface<ISFSymbol>();
  if (!symbol) {
    m_pEngine->SetAtStart(1);
    return CString();
  }
  symbol->Release();
  // Backwards the text is read first and the index moved after, so a walk that starts at 10
  // returns text 10 first. The start is reported along with text 1.
  CString text = ReadText(0);
  --m_nIndex;
  if (m_nIndex < 1) {
    m_nIndex = 1;
    m_pEngine->SetAtStart(1);
  }
  return text;
}

void CSurfaceFinishAnnotation::WriteText(CString text) {
  if (m_nLastIndex < 1 || m_nLastIndex > 10) return;
  ISFSymbol* symbol = KindInterface<ISFSymbol>();
  if (!symbol) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  symbol->SetText(m_nLastIndex, BstrArg(text), &ok);
  symbol->Release();
  RefreshDocument();
}

// ---- Weld symbols ---------------------------------------------------------------------------------

CWeldSymbolAnnotation::CWeldSymbolAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction)
    : CAnnotation(annotation, engine, direction), m_nIndex(direction == 1 ? -1 : 9) {}

CString CWeldSymbolAnnotation::Read(int index) {
  IWeldSymbol* weld = KindInterface<IWeldSymbol>();
  if (!weld) return CString();
  BSTR text = nullptr;
  weld->GetText(index + 1, &text);
  weld->Release();
  return TakeText(text);
}

CString CWeldSymbolAnnotation::NextPart() {
  IWeldSymbol* weld = KindInterface<IWeldSymbol>();
  if (!weld) {
    m_pEngine->SetDone(1);
    return CString();
  }
  weld->Release();
  for (;;) {
    ++m_nIndex;
    // Indexes 1 and 5 are not searched, so a forward walk visits 0, 2, 3, 4, 6, 7 and 8. The
    // host's numbers are one higher.
    if (m_nIndex == 1 || m_nIndex == 5) ++m_nIndex;
    if (m_nIndex >= 9) {
      m_nIndex = 9;
      m_pEngine->SetDone(1);
      return CString();
    }
    CString text = Read(m_nIndex);
    // Empty texts are passed over except at index 8, the last one, which is returned as it is.
    if (!text.IsEmpty() || m_nIndex >= 8) return text;
  }
}

CString CWeldSymbolAnnotation::PreviousPart() {
  IWeldSymbol* weld = KindInterface<IWeldSymbol>();
  if (!weld) {
    m_pEngine->SetAtStart(1);
    return CString();
  }
  weld->Release();
  for (;;) {
    --m_nIndex;
    if (m_nIndex == 1 || m_nIndex == 5) --m_nIndex;
    if (m_nIndex < 0) {
      m_nIndex = -1;
      m_pEngine->SetAtStart(1);
      m_pEngine->SetDone(0);
      return CString();
    }
    CString text = Read(m_nIndex);
    if (!text.IsEmpty() || m_nIndex > 7) return text;
  }
}

void CWeldSymbolAnnotation::WriteText(CString text) {
  // A finished walk rests on 9 or -1, where there is nothing to write.
  if (m_nIndex < 0 || m_nIndex > 8) return;
  IWeldSymbol* weld = KindInterface<IWeldSymbol>();
  if (!weld) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (m_nIndex <= 7) {
    // A side is written whole: its four texts (the unsearched 2 and 6 among them) and its
    // attribute as they are, the changed text replaced.
    const bool first = m_nIndex <= 3;
    // Index 6 belongs to the second side: the base is 4, texts 4 to 7 are read and side[2] is
    // replaced.
    const int base = first ? 0 : 4;
    CString side[4];
    for (int i = 0; i < 4; ++i) side[i] = Read(base + i);
    long attribute = 0;
    weld->GetSideAttribute(first ? VARIANT_TRUE : VARIANT_FALSE, &attribute);
    side[m_nIndex - base] = text;
    BstrArg s0(side[0]), s1(side[1]), s2(side[2]), s3(side[3]);
    BSTR texts[4] = {s0, s1, s2, s3};
    weld->SetSide(first ? VARIANT_TRUE : VARIANT_FALSE, attribute, texts, &ok);
  } else {
    long a = 0, b = 0;
    // The symbol's text is set together with two attributes, which are read first so that they go
    // back unchanged.
    weld->GetSymbolAttributes(&a, &b);
    weld->SetSymbol(a, b, BstrArg(text), &ok);
  }
  weld->Release();
  RefreshDocument();
}

// ---- Tables ---------------------------------------------------------------------------------------

struct CTableAnnotation::CellCursor {
  ITableAnnotation* table = nullptr;
  long row = 0;
  // Column -1 lets the first Next land on row 0, column 0.
  long column = -1;
  long rows = 0;
  long columns = 0;

  ~CellCursor() { ReleaseAndClear(table); }
  bool Accepted() const {
    VARIANT_BOOL ok = VARIANT_FALSE;
    table->IsCellAccepted(row, column, &ok);
    return ok == VARIANT_TRUE;
  }
  // False at the end (the cursor back at the first cell).
  bool Next() {
    // Goes along the rows and skips cells the host does not accept: in a table of three columns,
    // row 0 column 2 is followed by row 1 column 0.
    do {
      if (++column >= columns) {
        column = 0;
        if (++row >= rows) {
          row = 0;
          return false;
        }
      }
    } while (!Accepted());
    return true;
  }
  bool Previous() {
    do {
      if (--column < 0) {
        column = columns - 1;
        if (--row < 0) {
          row = 0;
          column = 0;
          return false;
        }
      }
    } while (!Accepted());
    return true;
  }
  void GoToEnd() {
    row = rows - 1;
    // One past the last column, so that Previous lands on the last accepted cell. If none is
    // accepted, the cursor ends at the first cell.
    column = columns;
    Previous();
  }
  // This is the table's last cell, accepted or not. If it is not accepted, the end is reported by
  // the Next that fails.
  bool AtLast() const { return column + 1 == columns && row + 1 == rows; }
  bool AtStart() const { return row == 0 && column == 0; }
};

CTableAnnotation::~CTableAnnotation() { delete m_pCursor; }

bool CTableAnnotation::NeedsConfirmation(long type) {
  return (type >= 101 && type <= 105) || (type >= 201 && type <= 203) || (type >= 301 && type <= 305) ||
         (type >= 401 && type <= 403);
}

bool CTableAnnotation::MakeCursor() {
  if (m_pCursor) return true;
  ITableAnnotation* table = KindInterface<ITableAnnotation>();
  if (!table) return false;
  m_pCursor = new CellCursor;
  // The cursor takes over the table reference, so deleting the cursor also releases the table.
  m_pCursor->table = table;
  table->GetRowCount(&m_pCursor->rows);
  table->GetColumnCount(&m_pCursor->columns);
  if (m_pCursor->rows <= 0 || m_pCursor->columns <= 0) {
    delete m_pCursor;
    m_pCursor = nullptr;
    return false;
  }
  if (m_nDirection == 0) {
    m_pCursor->GoToEnd();
    m_pEngine->SetAtStart(0);
  }
  return true;
}

CString CTableAnnotation::ReadCell() {
  BSTR text = nullptr;
  m_pCursor->table->GetCellText(m_pCursor->row, m_pCursor->column, &text);
  return TakeText(text);
}

bool CTableAnnotation::Confirm() {
  long type = 0;
  m_pCursor->table->GetColumnType(m_pCursor->column, &type);
  if (!NeedsConfirmation(type)) return true;
  qmlmtCvApp* app = GetLmtApp();
  intptr_t answer = app ? app->m_nTableAnswer : 6;
  // Stored answers 6 and 7 hold for one cell only and the question comes again; a stored 31
  // refuses later cells without asking. Without an application the answer starts at 6, so the box
  // is shown each time.
  if (answer == 6 || answer == 7) {
    CResHandleScope scope;
    CMessageBoxEx box(kLmtStrPageTitle, kLmtStrTableQuestion, 0x3000024);
    answer = box.DoModal();
    if (app) app->m_nTableAnswer = answer;
    return answer != 7 && answer != 31 && answer != 2;
  }
  return answer != 31;
}

CString CTableAnnotation::NextPart() {
  if (!MakeCursor() && !m_pCursor) {
    m_pEngine->SetDone(1);
    return CString();
  }
  if (!m_pCursor->Next()) {
    m_pEngine->SetDone(1);
    return CString();
  }
  if (m_pCursor->AtLast()) m_pEngine->SetDone(1);
  CString text = ReadCell();
  // A match below row 0 may need the user's consent. Refusing empties the text, so the engine gets
  // nothing to match in this cell.
  if (m_pEngine->ContainsFindText(text) && m_pCursor->row != 0 && !Confirm()) text.Empty();
  return text;
}

CString CTableAnnotation::PreviousPart() {
  if (!m_pCursor) {
    // A new cursor for a backward walk already stands on the last accepted cell, so that cell is
    // read without a step.
    if (!MakeCursor()) {
      m_pEngine->SetAtStart(1);
      return CString();
    }
  } else if (!m_pCursor->Previous()) {
    m_pEngine->SetAtStart(1);
    return CString();
  }
  if (m_pCursor->AtStart()) m_pEngine->SetAtStart(1);
  CString text = ReadCell();
  // Backwards, a cell without the find text comes back empty as well, not only a refused one.
  if (!(m_pEngine->ContainsFindText(text) && (m_pCursor->row == 0 || Confirm()))) text.Empty();
  return text;
}

void CTableAnnotation::WriteText(CString text) {
  if (!m_pCursor) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_pCursor->table->SetCellText(m_pCursor->row, m_pCursor->column, BstrArg(text), &ok);
  Select(nullptr);
}

int CTableAnnotation::Select(IUnknown*) {
  if (!m_pCursor) return CAnnotation::Select(nullptr);
  IUnknown* data = nullptr;
  // The argument is ignored: the table builds its own selection data for the cursor's cell, with
  // the same row and column as both ends of the range.
  m_pCursor->table->CreateSelectData(&data);
  if (ISelectData* cells = nullptr; data && SUCCEEDED(data->QueryInterface(IID_OF(ISelectData), reinterpret_cast<void**>(&cells)))) {
    cells->SetCellRange(m_pCursor->row, m_pCursor->row, m_pCursor->column, m_pCursor->column);
    cells->Release();
  }
  const int result = CAnnotation::Select(data);
  ReleaseAndClear(data);
  return result;
}

// ---- Others and the factory -----------------------------------------------------------------------

COtherAnnotation::COtherAnnotation(IAnnotation* annotation, CAnnotationEngine* engine, int direction)
    : CAnnotation(annotation, engine, direction) {
  m_bSearchable = 0;
}

// Returns a new object that the caller must delete. Unknown kinds still get a wrapper, one marked
// as not searchable, so the result is not null.
CAnnotation* CreateAnnotationWrapper(IAnnotation* annotation, CAnnotationEngine* engine, int direction) {
  switch (KindOf(annotation)) {
    case 2: return new CDatumFeatureSymAnnotation(annotation, engine, direction);
    case 3: return new CDatumTargetAnnotation(annotation, engine, direction);
    case 4: return new CDimensionAnnotation(annotation, engine, direction);
    case 5: return new CGTolAnnotation(annotation, engine, direction);
    case 6: return new CNoteAnnotation(annotation, engine, direction);
    case 7: return new CSurfaceFinishAnnotation(annotation, engine, direction);
    case 8: return new CWeldSymbolAnnotation(annotation, engine, direction);
    case 14: return new CTableAnnotation(annotation, engine, direction);
    default: return new COtherAnnotation(annotation, engine, direction);
  }
}

int AnnotationKindBit(IAnnotation* annotation) {
  IUnknown* specific = nullptr;
  // Fetches the specific object, puts one question to it and releases it. With no object the
  // answer is false, so the kind falls back to the plain dimension or note bit.
  auto flagOf = [&](auto query) {
    bool yes = false;
    if (annotation) annotation->GetSpecificAnnotation(&specific);
    if (specific) {
      yes = query(specific);
      specific->Release();
      specific = nullptr;
    }
    return yes;
  };
  switch (KindOf(annotation)) {
    case 2: return qmLmtDatumFeatureSymbol;
    case 3: return qmLmtDatumTarget;
    case 4:
      return flagOf([](IUnknown* s) {
               IDisplayDimension* d = nullptr;
               s->QueryInterface(IID_OF(IDisplayDimension), reinterpret_cast<void**>(&d));
               VARIANT_BOOL callout = VARIANT_FALSE;
               if (d) {
                 d->IsHoleCallout(&callout);
                 d->Release();
               }
               return callout == VARIANT_TRUE;
             })
                 ? qmLmtHoleCallOut
                 : qmLmtDimension;
    case 5: return qmLmtGtol;
    case 6:
      return flagOf([](IUnknown* s) {
               INote* n = nullptr;
               s->QueryInterface(IID_OF(INote), reinterpret_cast<void**>(&n));
               VARIANT_BOOL balloon = VARIANT_FALSE;
               if (n) {
                 n->IsBalloon(&balloon);
                 n->Release();
               }
               return balloon == VARIANT_TRUE;
             })
                 ? qmLmtBalloon
                 : qmLmtNote;
    case 7: return qmLmtSFSymbol;
    case 8: return qmLmtWeldSymbol;
    case 14: return kLmtTableBit;
    default: return 0;
  }
}
