/*
 * Wraps a host drawing: it holds the drawing interface, connects an event sink, and answers
 * questions about sheets, views and layers by asking the host anew. Counting over the whole
 * drawing has to make sheets active one after another, because views are reached through the
 * active sheet. A guard object therefore remembers which sheet was active and brings it back when
 * the walk ends. Without a drawing interface the methods give -1, 0, false or an empty list.
 */
#include "framework/CCvDrawingDoc.h"

#include <algorithm>
#include <vector>

#include "framework/cvxEvents.h"
#include "platform/host/IDrawingDoc.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/ISheet.h"
#include "platform/host/IView.h"

CCvDrawingDoc::CCvDrawingDoc(IModelDoc* doc) : CCvModelDoc(doc) {
  // QueryInterface adds a reference of its own, released in the destructor; the base class holds
  // the document separately.
  if (doc) doc->QueryInterface(IID_OF(IDrawingDoc), reinterpret_cast<void**>(&m_pDrawingDoc));
}

CCvDrawingDoc::~CCvDrawingDoc() {
  // The sink goes first, while the base class still holds the document it was connected to; the
  // base destructor runs after this one.
  delete m_pDrawingEvents;
  m_pDrawingEvents = nullptr;
  if (m_pDrawingDoc) m_pDrawingDoc->Release();
  m_pDrawingDoc = nullptr;
}

void CCvDrawingDoc::SetApp(CCvApp* app) {
  // A repeated call replaces the sink, so the wrapper has no more than one connected.
  delete m_pDrawingEvents;
  m_pDrawingEvents = new cvxDrawingEvents(this);
  m_pDrawingEvents->Connect(m_pModelDoc);
  m_pApp = app;
}

int CCvDrawingDoc::OnDrawingEvent5() { return 1; }
int CCvDrawingDoc::OnDrawingEvent24() { return 1; }

int CCvDrawingDoc::GetSheetCount() {
  if (!m_pDrawingDoc) return -1;
  long count = 0;
  m_pDrawingDoc->GetSheetCount(&count);
  return int(count);
}

int CCvDrawingDoc::CountViewsOnActiveSheet() {
  if (!m_pDrawingDoc) return -1;
  // Starts at -1 to cancel the sheet's own entry: a sheet with two views is visited three times,
  // and -1 + 3 gives 2.
  int count = -1;
  ISheet* sheet = nullptr;
  m_pDrawingDoc->GetCurrentSheet(&sheet);
  if (!sheet) return -1;
  sheet->Release();
  // The drawing's first view is the sheet itself, so it is not counted.
  IView* view = nullptr;
  m_pDrawingDoc->GetFirstView(&view);
  while (view) {
    ++count;
    IView* next = nullptr;
    // The next view is asked for while the current one is still held.
    view->GetNextView(&next);
    view->Release();
    view = next;
  }
  return count;
}

int CCvDrawingDoc::CountAllViews() {
  if (!m_pDrawingDoc) return 0;
  const std::vector<CString> names = GetSheetNames();
  if (names.empty()) return 0;
  // Restores the sheet that was active when this method returns.
  CCvActiveSheetGuard guard(m_pDrawingDoc, int(names.size()));
  int total = 0;
  for (const CString& name : names) {
    if (names.size() > 1) ActivateSheet(name);
    total += CountViewsOnActiveSheet();
  }
  return total;
}

std::vector<CString> CCvDrawingDoc::GetSheetNames() {
  std::vector<CString> names;
  const int sheets = GetSheetCount();
  if (sheets <= 0) return names;
  std::vector<BSTR> texts(static_cast<std::size_t>(sheets), nullptr);
  m_pDrawingDoc->GetSheetNames(sheets, texts.data());
  for (BSTR text : texts) {
    names.push_back(CString(halvory::com::ToString(text)));
    SysFreeString(text);
  }
  return names;
}

bool CCvDrawingDoc::ActivateSheet(const CString& name) {
  if (!m_pDrawingDoc) return false;
  BSTR text = SysAllocStringFrom(name.view());
  VARIANT_BOOL ok = 0;
  const HRESULT hr = m_pDrawingDoc->ActivateSheet(text, &ok);
  SysFreeString(text);
  return SUCCEEDED(hr) && ok != 0;
}

bool CCvDrawingDoc::GetActiveSheetProperties(double values[7]) {
  if (!m_pDrawingDoc) return false;
  ISheet* sheet = nullptr;
  m_pDrawingDoc->GetCurrentSheet(&sheet);
  if (!sheet) return false;
  // Read into a local array so that a failed call leaves the caller's values as they were.
  double read[7] = {};
  const HRESULT hr = sheet->GetProperties(read);
  sheet->Release();
  if (FAILED(hr)) return false;
  std::copy(read, read + 7, values);
  return true;
}

int CCvDrawingDoc::GetObjectCount() {
  if (!m_pDrawingDoc) return 0;
  ILayerMgr* layers = nullptr;
  if (FAILED(m_pDrawingDoc->GetLayerManager(&layers)) || !layers) return 0;
  long count = 0;
  if (FAILED(layers->GetCount(&count))) count = 0;
  layers->Release();
  return count < 0 ? 0 : int(count);
}

CCvActiveSheetGuard::CCvActiveSheetGuard(IDrawingDoc* drawing, int sheetCount)
    : m_pDrawing(drawing), m_nSheetCount(sheetCount) {
  if (!m_pDrawing) return;
  m_pDrawing->AddRef();
  ISheet* sheet = nullptr;
  m_pDrawing->GetCurrentSheet(&sheet);
  if (sheet) {
    sheet->GetName(&m_bstrSheetName);
    sheet->Release();
  }
}

CCvActiveSheetGuard::~CCvActiveSheetGuard() {
  if (m_pDrawing && m_nSheetCount > 1 && m_bstrSheetName) {
    VARIANT_BOOL ok = 0;
    m_pDrawing->ActivateSheet(m_bstrSheetName, &ok);
  }
  SysFreeString(m_bstrSheetName);
  if (m_pDrawing) m_pDrawing->Release();
}
