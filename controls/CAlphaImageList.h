// Three image lists of equal size filled from the same bitmap resources: the images as they
// are, a darker hot form and a grey disabled form. 32-bit images keep their alpha channel
// where the system's common controls (version 6 or later) draw them; otherwise the lists are
// 24-bit with RGB(192, 192, 192) as the mask colour.
#pragma once

#include "platform/mfc/CBitmap.h"

class CAlphaImageList : public CImageList {
  DECLARE_DYNAMIC(CAlphaImageList)

 public:
  // Which list GetImageList answers.
  enum Kind { kNormal = 0, kHot = 1, kDisabled = 2 };

  CAlphaImageList() = default;
  ~CAlphaImageList() override = default;

  // (Re)creates the three lists; false when one cannot be made.
  bool Create(int width, int height, int initialCount);
  // Adds the images of bitmap resource `bitmapId` (several side by side) of the tool
  // application's resource module to the three lists; false before Create, for a missing
  // bitmap or when a list refuses the images.
  bool AddBitmap(UINT bitmapId);
  // The same from the given resource module (false without one).
  bool AddBitmap(UINT bitmapId, HINSTANCE module);
  // Null for any other kind.
  CImageList* GetImageList(int kind);

  int GetColorDepth() const { return m_nColorDepth; }
  int GetImageWidth() const { return m_cx; }
  int GetImageHeight() const { return m_cy; }

 private:
  CImageList m_normal;
  CImageList m_hot;
  CImageList m_disabled;
  int m_nColorDepth = 32;
  int m_cx = -1;
  int m_cy = -1;
};
