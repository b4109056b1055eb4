// The lines a journal manager writes next: an ordered list of line objects that the file
// refers to without owning them.
#pragma once

#include "framework/QMFpArray.h"

class JournalManager;
class qmMacrocvObject;

class qmMacrocvFile {
 public:
  explicit qmMacrocvFile(JournalManager* owner);
  virtual ~qmMacrocvFile();
  qmMacrocvFile(const qmMacrocvFile&) = delete;
  qmMacrocvFile& operator=(const qmMacrocvFile&) = delete;

  // Empties the list (back to ten cleared places).
  void Reset();
  // Appends the object; a null object is ignored. The same object may be added twice.
  void AddObject(qmMacrocvObject* object);
  // Hands every object's line to the owner, in list order; false without an owner.
  virtual bool WriteToJournal();

  int GetCount() const { return m_objects.GetSize(); }
  int GetCapacity() const { return m_objects.GetCapacity(); }
  qmMacrocvObject* GetAt(int index) const;

 protected:
  QMFpArray<qmMacrocvObject*> m_objects;
  JournalManager* m_pOwner;
};
