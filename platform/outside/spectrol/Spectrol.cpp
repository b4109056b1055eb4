// The outside colour controls as the suite meets them: a colour chooser
// ("SPECTROL1.Spectrol1Ctrl.28", a colour value set byte by byte and read back) and a colour
// bar ("SPECTROL2.Spectrol2Ctrl.28", seven operations known by dispatch id, the sixth writing a
// picture of the bar as set). Both record
// every call they answer; member 1000 ("Requests") gives the record, one call per line, as
// "<dispid>(<arguments>)", so that tests and cvhost can see what was asked.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/mfc/Image.h"
#include "platform/win/Module.h"

#define SPECTROL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using halvory::com::DispatchCall;
using halvory::com::DispatchObject;
using halvory::com::DispatchParams;
using halvory::com::DispatchTable;
using halvory::com::Variant;

constexpr GUID kChooserClsid = halvory::com::Guid("{5B0E2F31-7A44-4C8B-9D1E-3C6A2B7F9E01}");
constexpr GUID kBarClsid = halvory::com::Guid("{5B0E2F32-7A44-4C8B-9D1E-3C6A2B7F9E02}");
constexpr const char* kChooserProgId = "SPECTROL1.Spectrol1Ctrl.28";
constexpr const char* kBarProgId = "SPECTROL2.Spectrol2Ctrl.28";
// Lies clear of the controls' own ids, 1 to 7, and of the negative standard ids for BackColor and
// AboutBox.
constexpr DISPID kRequests = 1000;

// Counts the living controls of both classes; DllCanUnloadNow refuses to unload while it is above
// zero.
std::atomic<long> g_live{0};

// Shared by both controls: the record of calls, the background colour, the About box.
template <class T>
class SpectrolControl : public DispatchObject<T, IDispatch> {
 public:
  SpectrolControl() { ++g_live; }
  ~SpectrolControl() override { --g_live; }

  // Adds one line to the record. Most handlers call it before they check or change anything, so a
  // call that then fails is still listed, and arguments passed by reference show the values they
  // came in with.
  void Record(const DispatchCall& call) {
    std::string line = std::to_string(call.Id()) + "(";
    for (UINT i = 0; i < call.ArgCount(); ++i) {
      const VARIANT* arg = call.Arg(i);
      Variant value;
      // Follows a by-reference argument to its value, so the record shows what the caller passed
      // and not a pointer.
      if (arg) VariantCopyInd(&value, arg);
      line += (i ? "," : "") + value.ToText("?");
    }
    // The value of a property put goes inside the brackets: setting BackColor to 255 with no other
    // argument gives "-501(=255)".
    if (call.PutValue()) line += "=" + Variant(*call.PutValue()).ToText("?");
    m_requests.push_back(line + ")");
  }

  // Adds the members both controls share to the table of the concrete class T. The handlers
  // capture nothing and get their object as `self`, because one table serves all objects of a
  // class.
  static void AddCommon(DispatchTable<T>& table) {
    table.Method(-552, "AboutBox", {}, [](T& self, DispatchCall& call) {
      self.Record(call);
      return S_OK;
    });
    table.Property(
        -501, "BackColor",
        [](T& self, DispatchCall& call) {
          call.SetResult(LONG(self.m_backColor));
          return S_OK;
        },
        [](T& self, DispatchCall& call) {
          LONG color = 0;
          Variant value;
          // A value that cannot become a long is turned down before the record and the colour are
          // touched.
          if (FAILED(VariantChangeType(&value, call.PutValue(), 0, VT_I4))) return DISP_E_TYPEMISMATCH;
          color = value.lVal;
          self.Record(call);
          self.m_backColor = color;
          return S_OK;
        },
        VT_I4);
    // Does not record itself, so reading the record leaves it as it was.
    table.Method(kRequests, "Requests", {}, [](T& self, DispatchCall& call) {
      std::string text;
      for (const std::string& line : self.m_requests) text += line + "\n";
      call.SetResult(std::string_view(text));
      return S_OK;
    });
  }

  std::vector<std::string> m_requests;
  long m_backColor = 0xFFFFFF;
};

BYTE ColorByte(double value) {
  if (!std::isfinite(value)) return 0;
  return BYTE(std::clamp(std::lround(value), 0L, 255L));
}

class SpectrolChooser final : public SpectrolControl<SpectrolChooser> {
 public:
  static const DispatchTable<SpectrolChooser>& GetDispatchTable() {
    // Built on the first call and then shared by all choosers.
    static const DispatchTable<SpectrolChooser> table = [] {
      DispatchTable<SpectrolChooser> t;
      t.Method(1, "SetColor", {VT_R8, VT_R8, VT_R4}, [](SpectrolChooser& self, DispatchCall& call) {
        self.Record(call);
        // Packs red into the low byte, then green, then blue, as a COLORREF does: 255, 128, 0
        // becomes 255 + 128 * 256 = 33023. The third argument is declared VT_R4 and so is read
        // from fltVal; the type list and the union members read here must change together.
        self.m_color = long(ColorByte(call.Arg(0)->dblVal)) | long(ColorByte(call.Arg(1)->dblVal)) << 8 |
                       long(ColorByte(call.Arg(2)->fltVal)) << 16;
        return S_OK;
      });
      t.Method(2, "GetColor", {}, [](SpectrolChooser& self, DispatchCall& call) {
        self.Record(call);
        call.SetResult(LONG(self.m_color));
        return S_OK;
      });
      AddCommon(t);
      return t;
    }();
    return table;
  }
  long m_color = 0;
};

// HSL on the 0-255 scale to red, green, blue bytes.
void HslBytes(double h, double s, double l, BYTE rgb[3]) {
  // The outer fmod brings hue 255 round to 0, so both ends of the scale are red. A negative hue
  // counts as 0, while saturation and lightness are held to their range.
  const double hh = std::fmod(std::max(0.0, h) / 255.0 * 6.0, 6.0), ss = std::clamp(s / 255.0, 0.0, 1.0),
               ll = std::clamp(l / 255.0, 0.0, 1.0);
  const double c = (1.0 - std::abs(2.0 * ll - 1.0)) * ss;
  const double x = c * (1.0 - std::abs(std::fmod(hh, 2.0) - 1.0));
  const double m = ll - c / 2.0;
  double r = 0, g = 0, b = 0;
  switch (int(hh)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  rgb[0] = ColorByte((r + m) * 255.0);
  rgb[1] = ColorByte((g + m) * 255.0);
  rgb[2] = ColorByte((b + m) * 255.0);
}

// The colour bar: its colours run from the first end (top) to the second (bottom), in hue,
// saturation and lightness (member 4) or in red, green and blue (member 5), continuous or in
// bands (member 7); each label (member 2) has a tick on the right, the first at the top.
class SpectrolBar final : public SpectrolControl<SpectrolBar> {
 public:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 256;

  static const DispatchTable<SpectrolBar>& GetDispatchTable() {
    static const DispatchTable<SpectrolBar> table = [] {
      DispatchTable<SpectrolBar> t;
      t.Method(1, "SetBarHueRange", {VT_I4, VT_I4}, [](SpectrolBar& self, DispatchCall& call) {
        self.Record(call);
        return S_OK;
      });
      t.Method(2, "SetBarLabels", {VT_VARIANT}, [](SpectrolBar& self, DispatchCall& call) {
        self.Record(call);
        // Cleared first, so an argument that is not a one-dimensional array takes all labels away
        // and still succeeds.
        self.m_labels = 0;
        const VARIANT* v = call.Arg(0);
        if (v && (v->vt & VT_ARRAY) && v->parray && SafeArrayGetDim(v->parray) == 1) {
          // These starting bounds describe an empty array, so a failed bounds call counts as no
          // labels.
          LONG lower = 0, upper = -1;
          SafeArrayGetLBound(v->parray, 1, &lower);
          SafeArrayGetUBound(v->parray, 1, &upper);
          // Only the number of entries is kept. The limit of one label per row keeps every tick
          // inside the picture.
          self.m_labels = std::clamp<LONG>(upper - lower + 1, 0, kHeight);
        }
        return S_OK;
      });
      t.Method(3, "SetBarMarks", {VT_I4, VT_I4}, [](SpectrolBar& self, DispatchCall& call) {
        self.Record(call);
        self.m_pair[0] = call.Arg(0)->lVal;
        self.m_pair[1] = call.Arg(1)->lVal;
        return S_OK;
      });
      t.Method(4, "SetBarHslEnds", {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8},
               [](SpectrolBar& self, DispatchCall& call) {
                 self.Record(call);
                 self.m_hsl = true;
                 // The order is hue, hue, saturation, saturation, lightness, lightness: each pair
                 // holds the first end's value and then the second's.
                 for (int i = 0; i < 6; ++i) self.m_ends[i] = call.Arg(UINT(i))->dblVal;
                 return S_OK;
               });
      t.Method(5, "SetBarRgbEnds", {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8},
               [](SpectrolBar& self, DispatchCall& call) {
                 self.Record(call);
                 self.m_hsl = false;
                 // The order differs from member 4: red, green, blue of the first end, then of the
                 // second. Both members fill the same array, so m_hsl has to be set along with it
                 // to tell ColourAt how to read it.
                 for (int i = 0; i < 6; ++i) self.m_ends[i] = call.Arg(UINT(i))->dblVal;
                 return S_OK;
               });
      // Writes the bar's picture to the file the text names (the extension names the format)
      // and answers its width and height through the two numbers.
      t.Method(6, "SaveBarImage", {VT_BOOL, VT_BSTR | VT_BYREF, VT_I4 | VT_BYREF, VT_I4 | VT_BYREF},
               [](SpectrolBar& self, DispatchCall& call) {
                 self.Record(call);
                 BSTR* text = call.Arg(1)->pbstrVal;
                 const std::string path = text && *text ? halvory::com::ToString(*text) : std::string();
                 // A null pointer, a null string and an empty one all end here, before anything is
                 // drawn.
                 if (path.empty()) return E_INVALIDARG;
                 std::string error;
                 if (!self.Picture().Save(path, error)) return E_FAIL;
                 // The sizes are written only after the file is saved, and a caller may pass null
                 // for either.
                 if (call.Arg(2)->plVal) *call.Arg(2)->plVal = kWidth;
                 if (call.Arg(3)->plVal) *call.Arg(3)->plVal = kHeight;
                 return S_OK;
               });
      t.Method(7, "SetBarBandCount", {VT_I2}, [](SpectrolBar& self, DispatchCall& call) {
        self.Record(call);
        // Zero or less means a continuous bar; 256 gives one band per row.
        self.m_bands = std::clamp<int>(call.Arg(0)->iVal, 0, kHeight);
        return S_OK;
      });
      AddCommon(t);
      return t;
    }();
    return table;
  }

  // The colour at f in [0, 1] from the first end to the second.
  void ColourAt(double f, BYTE rgb[3]) const {
    // Moves f to the middle of its band, so a whole band has one colour. With 4 bands, f = 0.3
    // falls in band 1 and becomes 1.5 / 4 = 0.375. The min keeps f = 1 in the last band, at 0.875,
    // where floor alone would open a fifth.
    if (m_bands > 0) f = (std::min(std::floor(f * m_bands), double(m_bands - 1)) + 0.5) / m_bands;
    if (m_hsl) {
      HslBytes(m_ends[0] + f * (m_ends[1] - m_ends[0]), m_ends[2] + f * (m_ends[3] - m_ends[2]),
               m_ends[4] + f * (m_ends[5] - m_ends[4]), rgb);
      return;
    }
    for (int k = 0; k < 3; ++k) rgb[k] = ColorByte(m_ends[k] + f * (m_ends[3 + k] - m_ends[k]));
  }

  halvory::platform::Image Picture() const {
    using halvory::platform::Rgba;
    halvory::platform::Image image(kWidth, kHeight, Rgba{255, 255, 255, 255});
    for (int y = 0; y < kHeight; ++y) {
      BYTE rgb[3];
      // Dividing by 255 and not 256 makes the last row reach f = 1, the exact second end when
      // there are no bands.
      ColourAt(double(y) / (kHeight - 1), rgb);
      // Columns 0 to 29 hold the colour, column 30 stays white as a gap, and the ticks take 31 to
      // 39.
      for (int x = 0; x < 30; ++x) image.SetPixel(x, y, Rgba{rgb[0], rgb[1], rgb[2], 255});
    }
    for (LONG i = 0; i < m_labels; ++i) {
      // Whole-number steps from the top: 4 labels put ticks on rows 0, 63, 127 and 191.
      const int y = int(i * (kHeight - 1) / std::max<LONG>(1, m_labels));
      for (int x = 31; x < kWidth; ++x) image.SetPixel(x, y, Rgba{0, 0, 0, 255});
    }
    return image;
  }

  LONG m_pair[2] = {0, 0};
  LONG m_labels = 0;
  int m_bands = 0;
  bool m_hsl = true;
  // Read in member 4's order, as m_hsl starts true: hue runs from 135 to 0 at full saturation and
  // lightness 150, from a light blue at the top to a light red at the bottom.
  double m_ends[6] = {135, 0, 255, 255, 150, 150};
};

// Looks the module up by the address of this very function, which gives the library that holds
// this code and not the program that loaded it.
std::string ModulePath() {
  return halvory::platform::ModuleFileName(
      halvory::platform::ModuleOfAddress(reinterpret_cast<const void*>(&ModulePath)));
}

}  // namespace

SPECTROL_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  if (rclsid == kChooserClsid)
    factory = halvory::com::ClassFactory::Of<SpectrolChooser>();
  else if (rclsid == kBarClsid)
    factory = halvory::com::ClassFactory::Of<SpectrolBar>();
  else
    return CLASS_E_CLASSNOTAVAILABLE;
  // QueryInterface takes the caller's own reference, so the one held here is released whatever the
  // result; if the interface is refused, that release lets the factory go.
  HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

SPECTROL_EXPORT HRESULT DllCanUnloadNow() { return g_live.load() > 0 ? S_FALSE : S_OK; }

SPECTROL_EXPORT HRESULT DllRegisterServer() {
  const std::string path = ModulePath();
  if (path.empty()) return SELFREG_E_CLASS;
  // The second registration is tried only if the first succeeds, and a failure of the second
  // leaves the chooser registered.
  if (FAILED(halvory::com::RegisterInprocServer(kChooserClsid, kChooserProgId, "Spectrol colour chooser", path)) ||
      FAILED(halvory::com::RegisterInprocServer(kBarClsid, kBarProgId, "Spectrol colour bar", path)))
    return SELFREG_E_CLASS;
  return S_OK;
}

SPECTROL_EXPORT HRESULT DllUnregisterServer() {
  // Both calls are made before either result is looked at, so a failure on the chooser does not
  // leave the bar registered.
  HRESULT a = halvory::com::UnregisterInprocServer(kChooserClsid, kChooserProgId);
  HRESULT b = halvory::com::UnregisterInprocServer(kBarClsid, kBarProgId);
  return FAILED(a) || FAILED(b) ? SELFREG_E_CLASS : S_OK;
}
