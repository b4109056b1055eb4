/*
 * Composes the text of macro command lines. The base class builds the assignment and the object in
 * front of the dot, and each derived class supplies the method name and the arguments behind it,
 * parentheses included.
 */
#include "journal/qmMacrocvCmdObject.h"

#include <utility>

namespace {
constexpr const char* kAddInProgId = "Halvory.HalvoryApp";
}  // namespace

qmMacrocvCmdObject::qmMacrocvCmdObject(qmMacrocvDimObject* result, qmMacrocvDimObject* object)
    : m_pResult(result), m_pObject(object) {}

qmMacrocvCmdObject::~qmMacrocvCmdObject() = default;

CString qmMacrocvCmdObject::GetText() {
  CString prefix;
  // Both variables are needed for anything to stand before the dot; otherwise the text begins with
  // it.
  if (m_pResult && m_pObject) {
    // Basic assigns object references with Set, but plain values such as a Long without it.
    if (m_pResult->GetType() == qmcvMacroVarObject) prefix = "Set ";
    prefix += m_pResult->GetName() + " = " + m_pObject->GetName();
  }
  return prefix + "." + GetMethodName() + GetArguments();
}

qmMacrocvCmdVoid::qmMacrocvCmdVoid(qmMacrocvDimObject* result, qmMacrocvDimObject* object, CString methodName)
    : qmMacrocvCmdObject(result, object), m_methodName(std::move(methodName)) {}

qmMacrocvCmdVoid::~qmMacrocvCmdVoid() = default;

CString qmMacrocvCmdVoid::GetArguments() { return "()"; }

CString qmMacrocvCmdVoid::GetMethodName() { return m_methodName; }

qmMacrocvCmdGetToolInterface::qmMacrocvCmdGetToolInterface(qmMacrocvDimObject* result,
                                                           qmMacrocvDimObject* object, int toolId)
    : qmMacrocvCmdObject(result, object), m_toolId(toolId) {}

qmMacrocvCmdGetToolInterface::~qmMacrocvCmdGetToolInterface() = default;

CString qmMacrocvCmdGetToolInterface::ToolName(int toolId) {
  switch (toolId) {
    case 0: return "Parolex";
    case 1: return "Sorvik";
    case 2: return "Nuvanta";
    case 3: return "Tolvane";
    case 4: return "Selvora";
    case 6: return "Dabrino";
    case 7: return "Weltham";
    case 10: return "Lumetra";
    // Ids in the gaps, such as 5, 8 and 9, end here too.
    default: return CString();
  }
}

// A tool is read as a property, so not even empty parentheses follow its name.
CString qmMacrocvCmdGetToolInterface::GetArguments() { return CString(); }

CString qmMacrocvCmdGetToolInterface::GetMethodName() { return ToolName(m_toolId); }

qmMacrocvCmdGetAddinObject::qmMacrocvCmdGetAddinObject(qmMacrocvDimObject* result, qmMacrocvDimObject* object)
    : qmMacrocvCmdObject(result, object) {}

qmMacrocvCmdGetAddinObject::~qmMacrocvCmdGetAddinObject() = default;

// With cvHalvory and cvApp the whole line starts "Set cvHalvory = cvApp.GetAddInObject(" and ends
// with the quoted id and a closing parenthesis.
CString qmMacrocvCmdGetAddinObject::GetArguments() { return "(" + QuoteText(kAddInProgId) + ")"; }

CString qmMacrocvCmdGetAddinObject::GetMethodName() { return "GetAddInObject"; }
