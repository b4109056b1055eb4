// The details list of the result window, the colour preview of the options and the result
// trees' icons. The details list is an owner-drawn report list of parameter, value in document 1
// and value in document 2; a colour difference shows two framed swatches instead of texts.
#pragma once

#include <map>
#include <memory>

#include "controls/CShowColor.h"
#include "platform/mfc/CListCtrl.h"

class CAlphaImageList;
struct qmSorvikListCtrlColorData;

class qmsorvikListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(qmsorvikListCtrl)

 public:
  qmsorvikListCtrl() = default;
  ~qmsorvikListCtrl() override;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // The row's colours (owned from now on, kept as its item data).
  void SetRowColours(int row, qmSorvikListCtrlColorData* colours);
  // Deletes every row and the colours they kept.
  BOOL DeleteAllRows();

  // 1: the details list of the result window.
  int drawMode = 0;

  DECLARE_MESSAGE_MAP()

 protected:
  void OnSetFocus(CWnd* oldWnd);
  void OnKillFocus(CWnd* newWnd);
  // The focused row and, unless the selection shows always, the selected rows drawn again.
  void RepaintFocusRows(CWnd* other);

 private:
  std::map<qmSorvikListCtrlColorData*, std::unique_ptr<qmSorvikListCtrlColorData>> m_colours;
};

// After a report list gained or lost the focus (unless to or from one of its own children): its
// focused row and, unless it always shows its selection, its selected rows drawn again at once.
void RepaintListFocusRows(CListCtrl* list, CWnd* other);

// The image of a feature kind in the result trees; -1 for a kind without one.
int GetKindImage(int kind);

// The result trees' icons: the kind images of bitmaps 321, 322 and 327, then the icons 317,
// 318, 320 and 319, whose indices are the root images. False when the lists cannot be made.
struct qmsrvTreeIcons {
  int modifiedRoot = -1;
  int uniqueRoot = -1;
  int uncomparedRoot = -1;
  int bothRoot = -1;
};
bool CreateTreeIcons(CAlphaImageList& images, qmsrvTreeIcons& roots);
