// Command lines of the macro journal: a method call on a declared object variable, optionally
// assigned to a result variable ("Set cvHalvoryTolvane = cvHalvory.Tolvane",
// "longstatus = cvHalvoryTolvane.Init()").
#pragma once

#include "journal/qmMacrocvObject.h"

class qmMacrocvCmdObject : public qmMacrocvObject {
 public:
  // Neither variable is owned; either may be null.
  qmMacrocvCmdObject(qmMacrocvDimObject* result, qmMacrocvDimObject* object);
  ~qmMacrocvCmdObject() override;

  CString GetText() override;
  virtual CString GetArguments() = 0;
  virtual CString GetMethodName() = 0;

 protected:
  qmMacrocvDimObject* m_pResult;
  qmMacrocvDimObject* m_pObject;
};

// A call without arguments: "<method>()".
class qmMacrocvCmdVoid : public qmMacrocvCmdObject {
 public:
  qmMacrocvCmdVoid(qmMacrocvDimObject* result, qmMacrocvDimObject* object, CString methodName);
  ~qmMacrocvCmdVoid() override;

  CString GetArguments() override;
  CString GetMethodName() override;

 protected:
  CString m_methodName;
};

// The property of the add-in object that answers a tool's automation object, by tool id (the
// coordination library's tool ids).
class qmMacrocvCmdGetToolInterface : public qmMacrocvCmdObject {
 public:
  qmMacrocvCmdGetToolInterface(qmMacrocvDimObject* result, qmMacrocvDimObject* object, int toolId);
  ~qmMacrocvCmdGetToolInterface() override;

  CString GetArguments() override;
  CString GetMethodName() override;

  // The property name of a tool id; empty for ids without an automation object.
  static CString ToolName(int toolId);

 protected:
  int m_toolId;
};

// The host application's request for the suite's add-in object.
class qmMacrocvCmdGetAddinObject : public qmMacrocvCmdObject {
 public:
  qmMacrocvCmdGetAddinObject(qmMacrocvDimObject* result, qmMacrocvDimObject* object);
  ~qmMacrocvCmdGetAddinObject() override;

  CString GetArguments() override;
  CString GetMethodName() override;
};
