// A deliverable in miniature: links its own copy of the class library and runs a dialog from
// its own resource file, so the tests can show that the user agent and the windows are shared
// across libraries.
#include "platform/mfc/Afx.h"

namespace {

class CModuleDlg : public CDialog {
 public:
  CModuleDlg() : CDialog(700) {}
  CString m_text;
  int m_clicks = 0;
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 7001, m_text); }

 protected:
  void OnPing() { ++m_clicks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModuleDlg, CDialog)
  ON_BN_CLICKED(7002, &CModuleDlg::OnPing)
END_MESSAGE_MAP()

}  // namespace

// Answers the DoModal result; `text` receives the edit's value and `clicks` the handler calls.
extern "C" __attribute__((visibility("default"))) int RunModuleDialog(const char* resourceFile, char* text,
                                                                      int textSize, int* clicks) {
  HINSTANCE res = halvory::platform::LoadResourceLibrary(resourceFile);
  if (!res) return -2;
  HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(res);
  CModuleDlg dlg;
  int result = int(dlg.DoModal());
  AfxSetResourceHandle(previous);
  halvory::platform::FreeResourceLibrary(res);
  std::snprintf(text, std::size_t(textSize), "%s", dlg.m_text.GetString());
  *clicks = dlg.m_clicks;
  return result;
}
