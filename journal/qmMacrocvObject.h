// Macro-journal line objects: each object renders one line of the host's macro language (a
// variable declaration, a comment or an assignment). Journal managers build them once and
// render them whenever the line is written. Command lines are in qmMacrocvCmdObject.h.
#pragma once

#include <map>

#include "platform/mfc/CString.h"

// Variable types of the macro language, with the name written after "As".
enum qmcvMacroVarType_e : int {
  qmcvMacroVarLong = 0,
  qmcvMacroVarDouble = 1,
  qmcvMacroVarString = 2,
  qmcvMacroVarObject = 3,
  qmcvMacroVarVariant = 4,
};

class qmMacrocvObject {
 public:
  qmMacrocvObject();
  virtual ~qmMacrocvObject();
  qmMacrocvObject(const qmMacrocvObject&) = delete;
  qmMacrocvObject& operator=(const qmMacrocvObject&) = delete;

  // The line, without a line terminator.
  virtual CString GetText() = 0;

  // A string literal of the macro language holding `text`: quotes are doubled and line breaks
  // and other control characters become Chr(n) terms, so that no text can end the literal
  // early or start a new statement. Every text a user typed goes through here before it is
  // written between quotation marks.
  static CString QuoteText(const CString& text);
  // `text` with its line breaks (and other control characters) turned into spaces, for texts
  // that end a line unquoted (comments).
  static CString SingleLine(const CString& text);

 protected:
  // The type name of `type`; empty for a type outside the table.
  CString TypeName(int type) const;

  std::map<qmcvMacroVarType_e, CString> m_typeNames;
};

// "Dim <name> As <type>".
class qmMacrocvDimObject : public qmMacrocvObject {
 public:
  qmMacrocvDimObject(int type, CString name);
  ~qmMacrocvDimObject() override;

  CString GetText() override;
  CString GetName() const { return m_name; }
  int GetType() const { return m_type; }

 protected:
  int m_type;
  CString m_name;
};

// A comment line: style 0 is a banner between two runs of hyphens, style 1 a plain comment,
// any other style the empty line.
class qmMacrocvCommentObject : public qmMacrocvObject {
 public:
  qmMacrocvCommentObject(CString text, int style);
  ~qmMacrocvCommentObject() override;

  CString GetText() override;

 protected:
  CString m_text;
  int m_style;
};

// "<target> = <value>", the value written as the target's type reads it.
template <class T>
class qmMacrocvAssignCmdObject;

template <>
class qmMacrocvAssignCmdObject<double> : public qmMacrocvObject {
 public:
  qmMacrocvAssignCmdObject(qmMacrocvDimObject* target, double value);
  ~qmMacrocvAssignCmdObject() override;

  CString GetText() override;

 protected:
  double m_value;
  qmMacrocvDimObject* m_pTarget;
};
