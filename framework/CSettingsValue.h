// One named, typed value of a settings tree. Each kind has one storage form in the registry,
// shared with every other deliverable and with earlier runs:
//   CIntValue, CColorValue  REG_DWORD, the 4 bytes of the value
//   CShortValue             REG_DWORD, the value widened to 32 bits
//   CDoubleValue            REG_BINARY, the 8 bytes of the double
//   CStringValue            REG_SZ, the text and one terminating zero
//   CPointValue             REG_SZ, "%ld %ld" of x, y
//   CRectValue              REG_SZ, "%ld %ld %ld %ld" of left, top, right, bottom
// A read keeps the current value unless the stored value has exactly the expected form;
// a value that is there but has another type, size or text shape is reported.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"

class CSettingsKey;

// Schema 1, versionable: settings classes write nothing to archives; the registry is their store.
inline constexpr UINT kSettingsSchema = 0x80000000u | 1u;

class CSettingsValue : public CObject {
  DECLARE_SERIAL(CSettingsValue)

 public:
  CSettingsValue() = default;
  explicit CSettingsValue(const CString& name) : m_strName(name) {}
  ~CSettingsValue() override = default;

  const CString& GetName() const { return m_strName; }

  // 1 when the value was stored under key's registry key, else 0.
  virtual int Write(CSettingsKey* key) { return 0; }
  // 1 when the value was read from key's registry key, else 0 (the value is unchanged).
  virtual int Read(CSettingsKey* key) { return 0; }

 protected:
  CString m_strName;
};

class CIntValue : public CSettingsValue {
 public:
  CIntValue(const CString& name, int value) : CSettingsValue(name), m_nValue(value) {}
  void GetValue(int& out) const { out = m_nValue; }
  void SetValue(int value) { m_nValue = value; }
  int Write(CSettingsKey* key) override;
  int Read(CSettingsKey* key) override;

 private:
  int m_nValue;
};

class CColorValue : public CSettingsValue {
 public:
  CColorValue(const CString& name, COLORREF value) : CSettingsValue(name), m_crValue(value) {}
  void GetValue(COLORREF& out) const { out = m_crValue; }
  void SetValue(COLORREF value) { m_crValue = value; }
  int Write(CSettingsKey* key) override;
  int Read(CSettingsKey* key) override;

 private:
  COLORREF m_crValue;
};

class CShortValue : public CSettingsValue {
 public:
  CShortValue(const CString& name, short value) : CSettingsValue(name), m_sValue(value) {}
  void GetValue(short& out) const { out = m_sValue; }
  void SetValue(short value) { m_sValue = value; }
  int Write(CSettingsKey* key) override;
  int Read(CSettingsKey* key) override;

 private:
  short m_sValue;
};

class CDoubleValue : public CSettingsValue {
 public:
  CDoubleValue(const CString& name, double value) : CSettingsValue(name), m_dValue(value) {}
  void GetValue(double& out) const { out = m_dValue; }
  void SetValue(double value) { m_dValue = value; }
  int Write(CSettingsKey* key) override;
  int Read(CSettingsKey* key) override;

 private:
  double m_dValue;
};

class CStringValue : public CSettingsValue {
 public:
  CStringValue(const CString& name, const CString& value) : CSettingsValue(name), m_strValue(value) {}
  void GetValue(CString& out) const { out = m_strValue; }
  void SetValue(const CString& value) { m_strValue = value; }
  int Write(CSettingsKey* key) override;
  int Read(CSettingsKey* key) override;

 private:
  CString m_strValue;
};

class CPointValue : public CSettingsValue {
 public:
  CPointValue(const CString& name, const CPoint& value) : CSettingsValue(name), m_ptValue(value) {}
  void GetValue(CPoint& out) const { out = m_ptValue; }
  void SetValue(const CPoint& value) { m_ptValue = value; }
  int Write(CSettingsKey* key) override;
  int Read(CSettingsKey* key) override;

 private:
  CPoint m_ptValue;
};

class CRectValue : public CSettingsValue {
 public:
  CRectValue(const CString& name, const CRect& value) : CSettingsValue(name), m_rcValue(value) {}
  void GetValue(CRect& out) const { out = m_rcValue; }
  void SetValue(const CRect& value) { m_rcValue = value; }
  int Write(CSettingsKey* key) override;
  int Read(CSettingsKey* key) override;

 private:
  CRect m_rcValue;
};
