#include "ui/qmCvJpegUtils.h"

#include <cstdlib>

#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/win/FileWrites.h"
#include "platform/win/Files.h"
#include "platform/win/Path.h"
#include "ui/qmRepWriter.h"

namespace {

constexpr DWORD kUncompressed = 0;
constexpr DWORD kBitFields = 3;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kFileHeaderSize = 14;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v & 0xFF));
  out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::uint32_t Get32(const std::vector<std::uint8_t>& in, std::size_t at) {
  return std::uint32_t(in[at]) | (std::uint32_t(in[at + 1]) << 8) |
         (std::uint32_t(in[at + 2]) << 16) | (std::uint32_t(in[at + 3]) << 24);
}

}  // namespace

std::vector<std::uint8_t> qmCvJpegUtils::BitmapToDib(CBitmap& bitmap, DWORD compression,
                                                     const void*) {
  if (compression == kBitFields) return {};
  BITMAP info{};
  if (!bitmap.GetBitmap(&info) || !bitmap.GetImage()) return {};
  const halvory::platform::Image& image = *bitmap.GetImage();
  const int bits = info.bmPlanes * info.bmBitsPixel;
  // The in-memory bitmaps hold full-colour pixels; run-length coding only exists for 4 and 8
  // bits per pixel, so it cannot be asked of them.
  if (compression != kUncompressed || (bits != 24 && bits != 32)) return {};
  const std::uint32_t width = std::uint32_t(info.bmWidth);
  const std::uint32_t height = std::uint32_t(info.bmHeight);
  const std::uint32_t stride = ((width * std::uint32_t(bits) + 31) & ~31u) / 8;
  const std::uint32_t imageSize = stride * height;

  std::vector<std::uint8_t> dib;
  dib.reserve(kInfoHeaderSize + imageSize);
  Put32(dib, kInfoHeaderSize);
  Put32(dib, width);
  Put32(dib, height);
  Put16(dib, 1);
  Put16(dib, std::uint32_t(bits));
  Put32(dib, compression);
  Put32(dib, imageSize);
  Put32(dib, 0);  // pixels per metre, x and y
  Put32(dib, 0);
  Put32(dib, 0);  // colours used: no colour table above 8 bits
  Put32(dib, 0);
  for (int y = int(height) - 1; y >= 0; --y) {
    const std::size_t rowStart = dib.size();
    for (int x = 0; x < int(width); ++x) {
      const halvory::platform::Rgba p = image.GetPixel(x, y);
      dib.push_back(p.b);
      dib.push_back(p.g);
      dib.push_back(p.r);
      if (bits == 32) dib.push_back(0);
    }
    dib.resize(rowStart + stride, 0);
  }
  return dib;
}

int qmCvJpegUtils::WriteBitmapFile(CBitmap& bitmap, CString& path) {
  const std::vector<std::uint8_t> dib = BitmapToDib(bitmap, kUncompressed, nullptr);
  if (dib.empty()) return 0;
  const std::uint32_t colours = Get32(dib, 32);
  std::vector<std::uint8_t> bytes;
  bytes.push_back('B');
  bytes.push_back('M');
  Put32(bytes, std::uint32_t(kFileHeaderSize + dib.size()));
  Put16(bytes, 0);
  Put16(bytes, 0);
  Put32(bytes, std::uint32_t(kFileHeaderSize + kInfoHeaderSize + 4 * colours));
  bytes.insert(bytes.end(), dib.begin(), dib.end());
  // A file cut short would be loaded as a broken picture: the write leaves none at all.
  if (!path.IsEmpty())
    return halvory::platform::WriteWholeFile(path, bytes.data(), bytes.size(), CREATE_ALWAYS) ? 1 : 0;
  // A temporary name is only a guess until the file exists: it is created exclusively, never
  // through a file or link that appeared under that name meanwhile; a name taken is passed over
  // for the next. The file is its owner's alone.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char* name = _tempnam(nullptr, "");
    if (!name) return 0;
    const CString candidate = CString(name) + ".bmp";
    std::free(name);
    if (halvory::platform::WriteWholeFile(candidate, bytes.data(), bytes.size(), CREATE_NEW)) {
      halvory::platform::RestrictToOwner(candidate);
      path = candidate;
      return 1;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
  }
  return 0;
}

int qmCvJpegUtils::CreateBitmapFile(UINT id, CString& path) {
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(id)) return 0;
  return WriteBitmapFile(bitmap, path);
}

int qmCvJpegUtils::CreateDibBitmapFile(UINT id, CString& path) {
  // Resource bitmaps load the same way whether asked for as device-dependent or not.
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(id)) return 0;
  return WriteBitmapFile(bitmap, path);
}

int qmCvJpegUtils::SaveModelImage(CString& path, const CString& name, IModelDoc* document) {
  if (name.IsEmpty()) return 0;
  path.Empty();
  const CString file = GetReportImagePath(name);
  // Without a report there is no image folder; the host would be asked to save under no name.
  if (!document || file.IsEmpty()) return 0;
  document->GraphicsRedraw2();
  halvory::com::ComPtr<IModelDoc2> model;
  if (FAILED(document->QueryInterface(IID_OF(IModelDoc2), reinterpret_cast<void**>(model.Put()))) || !model)
    return 0;
  // Options 1: saved silently. The host's error and warning codes are not reported.
  long errors = 0, warnings = 0;
  VARIANT_BOOL saved = VARIANT_FALSE;
  BSTR target = SysAllocStringFrom(file.str());
  const HRESULT hr = model->SaveAs4(target, 1, &errors, &warnings, &saved);
  SysFreeString(target);
  if (FAILED(hr) || saved == VARIANT_FALSE) return 0;
  path = file;
  return 1;
}

HICON qmCvJpegUtils::LoadIconFromResources(UINT id) {
  // When no module holds the icon the search has left the reason; loading from no module
  // would only replace it with a vaguer one.
  HINSTANCE module = AfxFindResourceHandle(id, ResourceKind::Icon);
  if (!module) return nullptr;
  return LoadIcon(module, id);
}
