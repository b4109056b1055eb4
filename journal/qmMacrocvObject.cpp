#include "journal/qmMacrocvObject.h"

#include <charconv>
#include <string>
#include <utility>

namespace {

// Fixed notation with `decimals` places, independent of the process locale: a macro recorded
// on a machine with a decimal comma must still replay.
std::string Fixed(double value, int decimals) {
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return std::string();
  return std::string(buffer, end);
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

qmMacrocvObject::qmMacrocvObject() {
  m_typeNames[qmcvMacroVarLong] = "Long";
  m_typeNames[qmcvMacroVarDouble] = "Double";
  m_typeNames[qmcvMacroVarString] = "String";
  m_typeNames[qmcvMacroVarObject] = "Object";
  m_typeNames[qmcvMacroVarVariant] = "VARIANT";
}

qmMacrocvObject::~qmMacrocvObject() = default;

CString qmMacrocvObject::TypeName(int type) const {
  auto it = m_typeNames.find(static_cast<qmcvMacroVarType_e>(type));
  return it == m_typeNames.end() ? CString() : it->second;
}

CString qmMacrocvObject::QuoteText(const CString& text) {
  std::string out = "\"";
  for (char ch : text.view()) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (ch == '"') {
      out += "\"\"";
    } else if (IsControl(c)) {
      out += "\" & Chr(" + std::to_string(int(c)) + ") & \"";
    } else {
      out += ch;
    }
  }
  out += '"';
  return CString(std::move(out));
}

CString qmMacrocvObject::SingleLine(const CString& text) {
  std::string out(text.view());
  for (char& ch : out)
    if (IsControl(static_cast<unsigned char>(ch)) && ch != '\t') ch = ' ';
  return CString(std::move(out));
}

qmMacrocvDimObject::qmMacrocvDimObject(int type, CString name) : m_type(type), m_name(std::move(name)) {}

qmMacrocvDimObject::~qmMacrocvDimObject() = default;

CString qmMacrocvDimObject::GetText() { return "Dim " + m_name + " As " + TypeName(m_type); }

qmMacrocvCommentObject::qmMacrocvCommentObject(CString text, int style)
    : m_text(std::move(text)), m_style(style) {}

qmMacrocvCommentObject::~qmMacrocvCommentObject() = default;

CString qmMacrocvCommentObject::GetText() {
  // A line break inside the text would end the comment and let the rest run as a statement.
  const CString text = SingleLine(m_text);
  switch (m_style) {
    case 0:
      return "'--------------------" + text + "--------------------";
    case 1:
      return "'" + text;
    default:
      return CString();
  }
}

qmMacrocvAssignCmdObject<double>::qmMacrocvAssignCmdObject(qmMacrocvDimObject* target, double value)
    : m_value(value), m_pTarget(target) {}

qmMacrocvAssignCmdObject<double>::~qmMacrocvAssignCmdObject() = default;

CString qmMacrocvAssignCmdObject<double>::GetText() {
  if (!m_pTarget) return CString();
  CString value;
  switch (m_pTarget->GetType()) {
    case qmcvMacroVarDouble:
    case qmcvMacroVarVariant:
      value = Fixed(m_value, 6);
      break;
    case qmcvMacroVarLong:
      // Rounds half to even, as the macro language does when it stores a number in a Long.
      value = Fixed(m_value, 0);
      break;
    case qmcvMacroVarString:
      value = QuoteText(Fixed(m_value, 6));
      break;
    default:
      // An object variable cannot hold a number: no statement rather than a broken one.
      return CString();
  }
  if (value.IsEmpty()) return CString();
  return m_pTarget->GetName() + " = " + value;
}
