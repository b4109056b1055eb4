#include "featurefind/lists/qmListModels.h"

#include "featurefind/qmrvnApp.h"
#include "framework/CCvModelDoc.h"

IModelDoc* qmListWorkHostDoc() {
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* doc = app ? app->GetWorkDoc() : nullptr;
  return doc ? doc->GetModelDoc() : nullptr;
}
