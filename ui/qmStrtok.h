// Splits a text into tokens at any of a set of delimiter characters. A run of delimiters
// separates once and delimiters at either end yield nothing, so no token is ever empty.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"

class qmStrtok {
 public:
  qmStrtok(const CString& text, const CString& delimiters);
  virtual ~qmStrtok();

  // The token at `index`, made current; empty (current unchanged) when there is none.
  CString GetToken(int index);
  bool GetFirst(CString& token);
  bool GetLast(CString& token);
  bool GetNext(CString& token);
  bool GetPrev(CString& token);
  int GetCount() const { return count; }
  int GetCurrent() const { return current; }

 private:
  std::vector<CString> tokens;
  int count = 0;
  int current = -1;
};
