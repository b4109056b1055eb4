// The outside rich-edit control as the annotation tool's page meets it
// ("QMCVTEXTARO.TextaroCtrl.1"): its text, the selection, clearing and replacing the selection,
// hiding the selection, the length and finding a text with the rich-edit find record
// (TextaroFind.h). Positions count characters of the UTF-8 text. Every call is recorded;
// member 1000 ("Requests") gives the record, one call per line as "<dispid>(<arguments>)".
#include <algorithm>
#include <atomic>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/mfc/Utf8Chars.h"
#include "platform/outside/textaro/TextaroFind.h"
#include "platform/win/Module.h"

#define TEXTARO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using halvory::com::DispatchCall;
using halvory::com::DispatchObject;
using halvory::com::DispatchTable;
using halvory::com::Variant;
using namespace halvory::outside;

constexpr GUID kClsid = halvory::com::Guid("{5B0E2F40-7A44-4C8B-9D1E-3C6A2B7F9E10}");
constexpr const char* kProgId = "QMCVTEXTARO.TextaroCtrl.1";
constexpr DISPID kRequests = 1000;

// Controls alive in this module, counted by constructor and destructor; DllCanUnloadNow reads it.
std::atomic<long> g_live{0};

// With one element per character, string indexes and the control's positions are the same numbers:
// "é" is one position though it takes two bytes in UTF-8.
std::u32string Chars(const std::string& s) { return halvory::platform::Utf8ToChars(s); }
std::string Utf8(const std::u32string& chars) { return halvory::platform::CharsToUtf8(chars); }

// A whole word stands between these characters or the text's ends: the same set the suite's
// annotation search counts, so that a find in the box and a find in the model agree.
bool IsDelimiter(char32_t c) { return std::u32string_view(U" ,.;:!?\r\n").find(c) != std::u32string_view::npos; }

// Holds the text and a half-open selection, m_start up to but not including m_end. The handlers in
// the dispatch table do the work, and those that use the selection call Clamp before they index
// the text.
class TextaroCtrl final : public DispatchObject<TextaroCtrl, IDispatch> {
 public:
  TextaroCtrl() { ++g_live; }
  ~TextaroCtrl() override { --g_live; }

  void Record(const DispatchCall& call) {
    std::string line = std::to_string(call.Id()) + "(";
    for (UINT i = 0; i < call.ArgCount(); ++i) {
      const VARIANT* arg = call.Arg(i);
      Variant value;
      // Follows by-reference arguments, so the record shows the value passed and not an address.
      // SetSel with 0 and -1 becomes "4(0,-1)".
      if (arg) VariantCopyInd(&value, arg);
      line += (i ? "," : "") + value.ToText("?");
    }
    if (call.PutValue()) line += "=" + Variant(*call.PutValue()).ToText("?");
    m_requests.push_back(line + ")");
  }

  // The selection within the text.
  void Clamp() {
    const long n = long(m_text.size());
    // The start goes first because it is the lower bound for the end. A reversed selection of 5
    // and 2 in a text of ten characters so becomes 5 and 5, which is empty.
    m_start = std::clamp(m_start, 0L, n);
    m_end = std::clamp(m_end, m_start, n);
  }

  // Gives the position of the first match in the search direction, or -1, and writes the found
  // range into the record. A match must lie wholly inside the search range, but the whole-word
  // test looks at neighbours in the full text, even outside that range.
  long Find(unsigned flags, TextaroFindRecord& record) const {
    std::u32string find;
    // A null text pointer leaves the text to find empty, which ends the search with -1.
    for (const wchar_t* p = record.lpstrText; p && *p; ++p) find.push_back(char32_t(*p));
    const long n = long(m_text.size());
    // Both ends are brought into the text, so a range past its end is cut and not refused.
    long lo = std::clamp<long>(record.chrg.cpMin, 0, n), hi = record.chrg.cpMax < 0 ? n : std::clamp<long>(record.chrg.cpMax, 0, n);
    // Accepts a range given backwards: cpMin 10 with cpMax 0 searches 0 to 10.
    if (lo > hi) std::swap(lo, hi);
    // Refusing a text longer than the range keeps the last start position at or above lo, so
    // matchAt never reads past hi.
    if (find.empty() || long(find.size()) > hi - lo) return -1;
    // Without the match-case flag both sides are compared in upper case.
    auto fold = [&](char32_t c) { return (flags & kTextaroMatchCase) ? c : halvory::platform::UpperChar(c); };
    auto matchAt = [&](long at) {
      for (size_t k = 0; k < find.size(); ++k)
        if (fold(m_text[size_t(at) + k]) != fold(find[k])) return false;
      if (flags & kTextaroWholeWord) {
        // In "part, art" the text "art" is refused at 1, where "p" stands before it, and accepted
        // at 6, where a space stands before it and the text ends after it.
        const long end = at + long(find.size());
        if (at > 0 && !IsDelimiter(m_text[size_t(at - 1)])) return false;
        if (end < n && !IsDelimiter(m_text[size_t(end)])) return false;
      }
      return true;
    };
    // The last position where the text still fits: three characters in the range 0 to 10 can start
    // at 7 at the latest.
    const long last = hi - long(find.size());
    // The flag changes only the scan order. Without it the scan starts at the end, so the
    // rightmost match wins.
    if (flags & kTextaroFindDown) {
      for (long at = lo; at <= last; ++at)
        if (matchAt(at)) {
          // The end is one past the last character: three characters found at 6 give 6 to 9.
          record.chrgText = {int32_t(at), int32_t(at + long(find.size()))};
          return at;
        }
    } else {
      for (long at = last; at >= lo; --at)
        if (matchAt(at)) {
          record.chrgText = {int32_t(at), int32_t(at + long(find.size()))};
          return at;
        }
    }
    record.chrgText = {-1, -1};
    return -1;
  }

  static const DispatchTable<TextaroCtrl>& GetDispatchTable() {
    // Built once, on the first call, and shared by all controls; the handlers therefore capture
    // nothing and get their control as self.
    static const DispatchTable<TextaroCtrl> table = [] {
      DispatchTable<TextaroCtrl> t;
      t.Property(
          1, "Text",
          [](TextaroCtrl& self, DispatchCall& call) {
            self.Record(call);
            call.SetResult(std::string_view(Utf8(self.m_text)));
            return S_OK;
          },
          [](TextaroCtrl& self, DispatchCall& call) {
            self.Record(call);
            Variant value;
            // Converts to a string first, so a number can be put as text. A value that cannot be
            // converted leaves text and selection as they were, though the call is already
            // recorded.
            if (FAILED(VariantChangeType(&value, call.PutValue(), 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
            self.m_text = Chars(halvory::com::ToString(value.bstrVal));
            // Positions in the old text mean nothing in the new one, so the selection goes back to
            // the start.
            self.m_start = self.m_end = 0;
            return S_OK;
          },
          VT_BSTR);
      t.Method(2, "GetSel", {VT_I4 | VT_BYREF, VT_I4 | VT_BYREF}, [](TextaroCtrl& self, DispatchCall& call) {
        self.Record(call);
        self.Clamp();
        // The caller may pass null for an end it does not want.
        if (call.Arg(0)->plVal) *call.Arg(0)->plVal = self.m_start;
        if (call.Arg(1)->plVal) *call.Arg(1)->plVal = self.m_end;
        return S_OK;
      });
      t.Method(3, "Clear", {}, [](TextaroCtrl& self, DispatchCall& call) {
        self.Record(call);
        self.Clamp();
        self.m_text.erase(size_t(self.m_start), size_t(self.m_end - self.m_start));
        self.m_end = self.m_start;
        return S_OK;
      });
      t.Method(4, "SetSel", {VT_I4, VT_I4}, [](TextaroCtrl& self, DispatchCall& call) {
        self.Record(call);
        self.m_start = call.Arg(0)->lVal;
        self.m_end = call.Arg(1)->lVal;
        // 0 and -1 select the whole text. This must come before Clamp, which would raise the -1 to
        // 0 and leave an empty selection.
        if (self.m_start == 0 && self.m_end == -1) self.m_end = long(self.m_text.size());
        self.Clamp();
        return S_OK;
      });
      t.Method(5, "HideSelection", {VT_I4, VT_I4}, [](TextaroCtrl& self, DispatchCall& call) {
        self.Record(call);
        self.m_hidden = call.Arg(0)->lVal != 0;
        return S_OK;
      });
      t.Method(6, "GetTextLength", {}, [](TextaroCtrl& self, DispatchCall& call) {
        self.Record(call);
        call.SetResult(LONG(self.m_text.size()));
        return S_OK;
      });
      t.Method(7, "FindText", {VT_VARIANT, VT_VARIANT | VT_BYREF}, [](TextaroCtrl& self, DispatchCall& call) {
        self.Record(call);
        Variant flags;
        if (FAILED(VariantChangeType(&flags, call.Arg(0), 0, VT_UI4))) return DISP_E_TYPEMISMATCH;
        const VARIANT* holder = call.Arg(1);
        // One level of reference is unwrapped to reach the variant that holds the record's
        // address. The address is used as it stands, so the caller must be in the same process and
        // lay the record out as TextaroFindRecord does.
        if (holder && (holder->vt & VT_BYREF)) holder = holder->pvarVal;
        // The page fills only the value with the record's address.
        auto* record = holder ? reinterpret_cast<TextaroFindRecord*>(holder->byref) : nullptr;
        if (!record) return E_INVALIDARG;
        call.SetResult(LONG(self.Find(flags.ulVal, *record)));
        return S_OK;
      });
      t.Method(8, "ReplaceSel", {VT_BSTR, VT_I4}, [](TextaroCtrl& self, DispatchCall& call) {
        self.Record(call);
        self.Clamp();
        const std::u32string with = Chars(halvory::com::ToString(call.Arg(0)->bstrVal));
        self.m_text.replace(size_t(self.m_start), size_t(self.m_end - self.m_start), with);
        // Leaves an empty selection behind the inserted text: replacing 2 to 5 with four
        // characters gives 6 and 6.
        self.m_start = self.m_end = self.m_start + long(with.size());
        return S_OK;
      });
      t.Method(-552, "AboutBox", {}, [](TextaroCtrl& self, DispatchCall& call) {
        self.Record(call);
        return S_OK;
      });
      // Does not record itself and does not empty the record, so it can be read repeatedly with
      // the same result.
      t.Method(kRequests, "Requests", {}, [](TextaroCtrl& self, DispatchCall& call) {
        std::string text;
        for (const std::string& line : self.m_requests) text += line + "\n";
        call.SetResult(std::string_view(text));
        return S_OK;
      });
      return t;
    }();
    return table;
  }

  std::u32string m_text;
  long m_start = 0, m_end = 0;
  bool m_hidden = false;
  std::vector<std::string> m_requests;
};

std::string ModulePath() {
  // Looks the module up by an address inside it, which gives this library's file and not the
  // program that loaded it.
  return halvory::platform::ModuleFileName(
      halvory::platform::ModuleOfAddress(reinterpret_cast<const void*>(&ModulePath)));
}

}  // namespace

TEXTARO_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != kClsid) return CLASS_E_CLASSNOTAVAILABLE;
  IClassFactory* factory = halvory::com::ClassFactory::Of<TextaroCtrl>();
  HRESULT hr = factory->QueryInterface(riid, ppv);
  // Drops the local reference; after a successful QueryInterface the caller's own keeps the
  // factory alive.
  factory->Release();
  return hr;
}

TEXTARO_EXPORT HRESULT DllCanUnloadNow() { return g_live.load() > 0 ? S_FALSE : S_OK; }

TEXTARO_EXPORT HRESULT DllRegisterServer() {
  const std::string path = ModulePath();
  // Without a path there is nothing for the registration to point to, so none is written.
  if (path.empty()) return SELFREG_E_CLASS;
  return FAILED(halvory::com::RegisterInprocServer(kClsid, kProgId, "Textaro rich-edit control", path)) ? SELFREG_E_CLASS
                                                                                                        : S_OK;
}

TEXTARO_EXPORT HRESULT DllUnregisterServer() {
  return FAILED(halvory::com::UnregisterInprocServer(kClsid, kProgId)) ? SELFREG_E_CLASS : S_OK;
}
