/*
 * Both classes read the host's current setting in the constructor, keep it, and only then write
 * the new one; Restore writes the kept value back. No destructor does this, so the owner has to
 * call Restore. With a null host or document, construction and Restore do nothing.
 */
#include "framework/CCvPreferenceToggle.h"

#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"

CCvPreferenceToggle::CCvPreferenceToggle(ICorvane* app, long toggleId, bool newValue)
    : m_pApp(app), m_lToggleId(toggleId) {
  if (!m_pApp) return;
  VARIANT_BOOL current = 0;
  // The read has to come before the write below, or Restore would put the new value back.
  m_pApp->GetUserPreferenceToggle(m_lToggleId, &current);
  m_lSavedValue = current ? 1 : 0;
  m_pApp->SetUserPreferenceToggle(m_lToggleId, newValue ? VARIANT_TRUE : VARIANT_FALSE);
}

void CCvPreferenceToggle::Restore() {
  if (m_pApp) m_pApp->SetUserPreferenceToggle(m_lToggleId, m_lSavedValue ? VARIANT_TRUE : VARIANT_FALSE);
}

CCvDocPreferenceValue::CCvDocPreferenceValue(IModelDoc* doc, long preferenceId, int newValue)
    : m_pDoc(doc), m_lPreferenceId(preferenceId) {
  if (!m_pDoc) return;
  long current = 0;
  m_pDoc->GetUserPreferenceIntegerValue(m_lPreferenceId, &current);
  m_lSavedValue = current;
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_pDoc->SetUserPreferenceIntegerValue(m_lPreferenceId, newValue, &ok);
}

void CCvDocPreferenceValue::Restore() {
  if (!m_pDoc) return;
  VARIANT_BOOL ok = VARIANT_FALSE;
  m_pDoc->SetUserPreferenceIntegerValue(m_lPreferenceId, m_lSavedValue, &ok);
}
