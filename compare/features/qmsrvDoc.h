// The feature compare tool's part documents: the application wraps every host part document
// into a qmsrvCvDoc. qmsrvDoc holds what needs no host call; qmsrvCvDoc talks to the host.
#pragma once

#include "framework/CCvPartDoc.h"

class qmsrvDoc : public CCvPartDoc {
 public:
  ~qmsrvDoc() override;

 protected:
  // Only qmsrvCvDoc is made. Takes over the caller's reference on doc.
  explicit qmsrvDoc(IModelDoc* doc);
};

class qmsrvCvDoc : public qmsrvDoc {
 public:
  explicit qmsrvCvDoc(IModelDoc* doc);
  ~qmsrvCvDoc() override;
};
