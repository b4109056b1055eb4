/*
 * Collects pointers to line objects and turns them into text only when the list is written, so
 * each object must stay alive until the last write that includes it.
 */
#include "journal/qmMacrocvFile.h"

#include "journal/JournalManager.h"
#include "journal/qmMacrocvObject.h"

qmMacrocvFile::qmMacrocvFile(JournalManager* owner) : m_pOwner(owner) { m_objects.RemoveAll(); }

qmMacrocvFile::~qmMacrocvFile() = default;

void qmMacrocvFile::Reset() { m_objects.RemoveAll(); }

void qmMacrocvFile::AddObject(qmMacrocvObject* object) {
  if (object) m_objects.Add(object);
}

qmMacrocvObject* qmMacrocvFile::GetAt(int index) const {
  // After Reset the size is 0, so even index 0 answers null.
  if (index < 0 || index >= m_objects.GetSize()) return nullptr;
  return *m_objects.ElementAt(index);
}

bool qmMacrocvFile::WriteToJournal() {
  if (!m_pOwner) return false;
  for (int i = 0; i < m_objects.GetSize(); ++i) {
    // The host's answer does not stop the lines that follow.
    m_pOwner->WriteLine((*m_objects.ElementAt(i))->GetText());
  }
  return true;
}
