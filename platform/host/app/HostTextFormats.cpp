/*
 * Gives callers the text formats a document keeps per kind of annotation text, as COM objects that
 * work on copies. QueryDocumentTextFormats makes a small side object that holds the document;
 * reading through it hands out a format object with a record of its own, and what the caller sets
 * stays in that record. It reaches the document only when a format object is passed back to the
 * set call, which reads it through its interface, checks the whole record, stores it and marks the
 * document dirty. TextFormatProblem is the one rule for both the copy's setters and the document.
 */
#include "platform/host/app/HostTextFormats.h"

#include <cmath>

#include "platform/host/ITextFormat.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"

namespace halvory::host {

namespace {

// Exclusive bound of the oblique angle, in radians: pi/2 itself is refused on either side.
constexpr double kTextFormatHalfPi = 1.57079632679489661923;
constexpr long kTextFormatMaxPoints = 1000;

// The finite test is there for infinity, which would pass x > 0; NaN fails the comparison anyway.
bool PositiveReal(double x) { return std::isfinite(x) && x > 0.0; }

// A copy of one text format: the document's values when it was handed out, then whatever the
// caller set on it.
class HostTextFormat final : public com::ComObject<ITextFormat> {
 public:
  explicit HostTextFormat(const TextFormatRecord& value) : m_value(value) {}

// Makes the getter and setter of one yes/no value. Any non-zero input counts as on, so 1 and
// VARIANT_TRUE (-1) both set the flag, and the getter answers VARIANT_TRUE for either.
#define HOST_TEXT_FORMAT_FLAG(Name, member)                        \
  HRESULT Get##Name(VARIANT_BOOL* on) override {                   \
    HOST_REQUEST("ITextFormat::Get" #Name);                        \
    if (!on) return E_POINTER;                                     \
    HOST_ANSWER(on);                                               \
    *on = m_value.member ? VARIANT_TRUE : VARIANT_FALSE;           \
    return S_OK;                                                   \
  }                                                                \
  HRESULT Set##Name(VARIANT_BOOL on) override {                    \
    HOST_REQUEST("ITextFormat::Set" #Name);                        \
    m_value.member = on != 0;                                      \
    return S_OK;                                                   \
  }
  // TextFormatProblem looks at none of these flags, so their setters store without a check; the
  // setters made by the next macro do check.
  HOST_TEXT_FORMAT_FLAG(Italic, italic)
  HOST_TEXT_FORMAT_FLAG(Bold, bold)
  HOST_TEXT_FORMAT_FLAG(Underline, underline)
  HOST_TEXT_FORMAT_FLAG(Strikeout, strikeout)
  HOST_TEXT_FORMAT_FLAG(Vertical, vertical)
  HOST_TEXT_FORMAT_FLAG(Backwards, backwards)
  HOST_TEXT_FORMAT_FLAG(UpsideDown, upsideDown)
#undef HOST_TEXT_FORMAT_FLAG

#define HOST_TEXT_FORMAT_VALUE(Name, Type, member)                 \
  HRESULT Get##Name(Type* value) override {                        \
    HOST_REQUEST("ITextFormat::Get" #Name);                        \
    if (!value) return E_POINTER;                                  \
    HOST_ANSWER(value);                                            \
    *value = m_value.member;                                       \
    return S_OK;                                                   \
  }                                                                \
  HRESULT Set##Name(Type value) override {                         \
    HOST_REQUEST("ITextFormat::Set" #Name);                        \
    TextFormatRecord changed = m_value;                            \
    changed.member = value;                                        \
    if (TextFormatProblem(changed)) return E_INVALIDARG;           \
    m_value = changed;                                             \
    return S_OK;                                                   \
  }
  HOST_TEXT_FORMAT_VALUE(WidthFactor, double, widthFactor)
  HOST_TEXT_FORMAT_VALUE(CharSpacingFactor, double, charSpacing)
  HOST_TEXT_FORMAT_VALUE(ObliqueAngle, double, obliqueAngle)
  HOST_TEXT_FORMAT_VALUE(LineSpacing, double, lineSpacing)
  HOST_TEXT_FORMAT_VALUE(SizeMode, short, sizeMode)
  HOST_TEXT_FORMAT_VALUE(CharHeight, double, height)
  HOST_TEXT_FORMAT_VALUE(LineLength, double, lineLength)
  HOST_TEXT_FORMAT_VALUE(CharHeightInPts, long, points)
#undef HOST_TEXT_FORMAT_VALUE

  HRESULT GetTypeFaceName(BSTR* name) override {
    HOST_REQUEST("ITextFormat::GetTypeFaceName");
    if (!name) return E_POINTER;
    *name = SysAllocStringFrom(m_value.font);
    return S_OK;
  }
  HRESULT SetTypeFaceName(BSTR name) override {
    HOST_REQUEST("ITextFormat::SetTypeFaceName");
    if (!name) return E_POINTER;
    // The change is tried on a copy and the whole record is checked, so a refused name leaves
    // m_value as it was. The numeric setters above follow the same steps.
    TextFormatRecord changed = m_value;
    changed.font = com::ToString(name);
    if (TextFormatProblem(changed)) return E_INVALIDARG;
    m_value = changed;
    return S_OK;
  }

 private:
  // Separate from the document's record: setting a value here changes no document until
  // SetUserPreferenceTextFormat is called with this object.
  TextFormatRecord m_value;
};

// Reads every value of a text format object; false when one cannot be read.
bool ReadTextFormatObject(ITextFormat* format, TextFormatRecord& out) {
  // The slots follow the order of the getter calls below, and the assignments after them use the
  // same indexes: change both together.
  VARIANT_BOOL flags[7] = {};
  BSTR font = nullptr;
  // The chain stops at the first getter that fails and leaves the later values of `out` unread, so
  // a caller must not use `out` after a false answer.
  const bool read =
      SUCCEEDED(format->GetItalic(&flags[0])) && SUCCEEDED(format->GetBold(&flags[1])) &&
      SUCCEEDED(format->GetUnderline(&flags[2])) && SUCCEEDED(format->GetStrikeout(&flags[3])) &&
      SUCCEEDED(format->GetVertical(&flags[4])) && SUCCEEDED(format->GetBackwards(&flags[5])) &&
      SUCCEEDED(format->GetUpsideDown(&flags[6])) && SUCCEEDED(format->GetWidthFactor(&out.widthFactor)) &&
      SUCCEEDED(format->GetCharSpacingFactor(&out.charSpacing)) &&
      SUCCEEDED(format->GetObliqueAngle(&out.obliqueAngle)) && SUCCEEDED(format->GetLineSpacing(&out.lineSpacing)) &&
      SUCCEEDED(format->GetSizeMode(&out.sizeMode)) && SUCCEEDED(format->GetCharHeight(&out.height)) &&
      SUCCEEDED(format->GetLineLength(&out.lineLength)) && SUCCEEDED(format->GetCharHeightInPts(&out.points)) &&
      SUCCEEDED(format->GetTypeFaceName(&font));
  // The getter's BSTR belongs to the caller: its text is copied first, then it is freed.
  // SysFreeString accepts the null left when the chain stopped early.
  out.font = com::ToString(font);
  SysFreeString(font);
  out.italic = flags[0] != 0;
  out.bold = flags[1] != 0;
  out.underline = flags[2] != 0;
  out.strikeout = flags[3] != 0;
  out.vertical = flags[4] != 0;
  out.backwards = flags[5] != 0;
  out.upsideDown = flags[6] != 0;
  return read;
}

// The side object keeps no formats itself: reads and writes go straight to the document's model,
// so several of them on one document agree.
class HostDocumentTextFormats final : public com::ComObject<IModelDocTextFormats> {
 public:
  explicit HostDocumentTextFormats(HostDocument* doc) : m_doc(doc) {}

  HRESULT GetUserPreferenceTextFormat(long kind, ITextFormat** format) override {
    HOST_REQUEST("IModelDocTextFormats::GetUserPreferenceTextFormat");
    if (!format) return E_POINTER;
    HRESULT hr = Check(kind);
    if (FAILED(hr)) return hr;
    // A kind without an entry answers a default-built record. The lookup uses find, so reading
    // adds no entry to the document.
    const auto& formats = m_doc->Model().preferences.textFormats;
    auto it = formats.find(kind);
    *format = new HostTextFormat(it == formats.end() ? TextFormatRecord() : it->second);
    return S_OK;
  }

  HRESULT SetUserPreferenceTextFormat(long kind, ITextFormat* format, VARIANT_BOOL* ok) override {
    HOST_REQUEST("IModelDocTextFormats::SetUserPreferenceTextFormat");
    if (!format) return E_POINTER;
    HRESULT hr = Check(kind);
    if (FAILED(hr)) return hr;
    TextFormatRecord value;
    // The object may be any implementation of ITextFormat, so its values are checked here again
    // even though HostTextFormat refuses bad ones in its setters. With a point size of 0, for
    // example, the document stays unchanged and clean of a dirty mark.
    const bool accepted = ReadTextFormatObject(format, value) && !TextFormatProblem(value);
    if (accepted) {
      m_doc->Model().preferences.textFormats[kind] = value;
      m_doc->MarkDirty();
    }
    // A refused format is reported through `ok`, not the HRESULT: the call still answers S_OK, and
    // a caller passing null for `ok` is not told.
    if (ok) *ok = accepted ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  // The document's identity stays the document's: other ids are its own.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_OF(IModelDocTextFormats)) {
      *ppv = static_cast<IModelDocTextFormats*>(this);
      AddRef();
      return S_OK;
    }
    // A query for IUnknown takes this way too, so a COM identity comparison is settled by the
    // document.
    return m_doc->QueryInterface(riid, ppv);
  }

 private:
  // Closed is tested first: a closed document answers E_UNEXPECTED whatever the kind. On an open
  // one, kinds 0 to 8 pass and 9 is E_INVALIDARG.
  HRESULT Check(long kind) const {
    if (m_doc->Closed()) return E_UNEXPECTED;
    return kind >= 0 && kind < kTextFormatKinds ? S_OK : E_INVALIDARG;
  }
  // Keeps the document object alive, but not open; hence Check runs on each request.
  ComPtr<HostDocument> m_doc;
};

}  // namespace

// Answers the first problem found, in the order below; later values may be wrong as well.
const char* TextFormatProblem(const TextFormatRecord& f) {
  if (f.font.empty()) return "the font name is empty";
  if (!PositiveReal(f.widthFactor)) return "the width factor is not above 0";
  if (!PositiveReal(f.charSpacing)) return "the character spacing is not above 0";
  if (!std::isfinite(f.obliqueAngle) || std::fabs(f.obliqueAngle) >= kTextFormatHalfPi)
    return "the oblique angle is not between -pi/2 and pi/2";
  if (!PositiveReal(f.lineSpacing)) return "the line spacing is not above 0";
  if (f.sizeMode != 0 && f.sizeMode != 1) return "the size mode is 0 or 1";
  if (!PositiveReal(f.height)) return "the character height is not above 0";
  // Zero is allowed here, unlike for the height and the factors, which must be above 0.
  if (!std::isfinite(f.lineLength) || f.lineLength < 0.0) return "the line length is below 0";
  if (f.points < 1 || f.points > kTextFormatMaxPoints) return "the point size is not 1 to 1000";
  return nullptr;
}

// Leaves *ppv untouched for other ids, so the caller can go on to try them elsewhere.
bool QueryDocumentTextFormats(HostDocument* doc, REFIID riid, void** ppv) {
  if (!(riid == IID_OF(IModelDocTextFormats))) return false;
  *ppv = static_cast<IModelDocTextFormats*>(new HostDocumentTextFormats(doc));
  return true;
}

}  // namespace halvory::host
