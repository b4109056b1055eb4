/*
 * Gets the work document from the application for the lists, tolerating a missing application or
 * document.
 */
#include "featurefind/lists/qmListModels.h"

#include "featurefind/qmrvnApp.h"
#include "framework/CCvModelDoc.h"
#include "framework/CCvPartDoc.h"

IModelDoc* qmListWorkHostDoc() {
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  return doc ? doc->GetModelDoc() : nullptr;
}

qmFreezeMarkScope::qmFreezeMarkScope() {
  qmrvnApp* app = GetRVNApp();
  // The cast gives null for a document that is no part, and both ends of the scope then do
  // nothing.
  m_doc = dynamic_cast<CCvPartDoc*>(app ? app->GetWorkDoc() : nullptr);
  if (m_doc) m_doc->MarkFirstUnflaggedFeature();
}

qmFreezeMarkScope::~qmFreezeMarkScope() {
  if (m_doc) m_doc->ReturnToMarkedFeature();
}
