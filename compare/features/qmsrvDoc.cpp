#include "compare/features/qmsrvDoc.h"

qmsrvDoc::qmsrvDoc(IModelDoc* doc) : CCvPartDoc(doc) {}

qmsrvDoc::~qmsrvDoc() = default;

qmsrvCvDoc::qmsrvCvDoc(IModelDoc* doc) : qmsrvDoc(doc) {}

qmsrvCvDoc::~qmsrvCvDoc() = default;
