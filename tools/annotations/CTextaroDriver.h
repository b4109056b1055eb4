// The dispatch driver of the find/replace page's text box, the outside rich-edit control
// Textaro ("QMCVTEXTARO.TextaroCtrl.1"). Positions count characters, as the engine's do.
#pragma once

#include "platform/outside/textaro/TextaroFind.h"
#include "ui/OleDispatchDriver.h"

inline constexpr const char* kTextaroProgId = "QMCVTEXTARO.TextaroCtrl.1";

class CTextaroDriver : public COleDispatchDriver {
 public:
  // Takes over both references the page obtained for the control: the holder's object and the
  // IDispatch queried from it (either may be null).
  CTextaroDriver(IUnknown* control, IDispatch* dispatch);
  ~CTextaroDriver() override;

  CString GetText();
  void SetText(const CString& text);
  void GetSel(long* start, long* end);
  void Clear();
  void SetSel(long start, long end);
  void HideSelection(long hide, long permanent);
  long GetTextLength();
  // The match's position, -1 when none; the found range goes into the record.
  long FindText(unsigned flags, halvory::outside::TextaroFindRecord* record);
  void ReplaceSel(const CString& text, long undo);
  void AboutBox();

 private:
  IUnknown* m_pControl = nullptr;
};
