// The class library's exceptions, thrown as pointers (`throw new ...`) and deleted by whoever
// catches them (Delete). A window's message handler that throws one ends there: the window
// procedure (CWnd::SendMessage) catches it and answers 0, so the sender never sees it.
#pragma once

#include "platform/mfc/CObject.h"

class CException : public CObject {
 public:
  CException() = default;
  ~CException() override = default;
  void Delete() { delete this; }
};

// An argument a function cannot take.
class CInvalidArgException : public CException {};

[[noreturn]] inline void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
