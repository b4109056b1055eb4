#include "compare/documents/qmprxDoc.h"

#include "framework/CCvAssemblyDoc.h"
#include "framework/CCvDrawingDoc.h"
#include "framework/CCvPartDoc.h"
#include "platform/host/IModelDoc.h"

qmprxDoc::qmprxDoc(int kind, IModelDoc* doc) : m_nKind(kind) {
  switch (kind) {
    case kPart: m_pWrapper = new CCvPartDoc(doc); break;
    case kAssembly: m_pWrapper = new CCvAssemblyDoc(doc, false); break;
    case kDrawing: m_pWrapper = new CCvDrawingDoc(doc); break;
    default:
      if (doc) doc->Release();
      break;
  }
  if (m_pWrapper) m_pWrapper->SetToolDocument(this);
}

qmprxDoc* qmprxDoc::FromWrapper(CCvModelDoc* wrapper) {
  return wrapper ? dynamic_cast<qmprxDoc*>(wrapper->GetToolDocument()) : nullptr;
}
