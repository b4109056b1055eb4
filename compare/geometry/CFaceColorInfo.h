// Face colour records: to show a comparison's result the tool colours faces through their
// appearance values and keeps, per coloured face, what it looked like before; result bodies
// are shown in a colour and hidden again. The document wrapper owns the store of its records.
#pragma once

#include <list>
#include <unordered_map>
#include <vector>

#include "platform/mfc/CObject.h"
#include "platform/win/WinTypes.h"

struct IBody2;
class CAddInDoc;
class qmnvtCvFace;

// One coloured face. Deleting the record restores the face: it drops the appearance the
// tool gave it (showing its body's or document's again), or, when the face had an appearance
// of its own, gets that back; with the keep flag set the face stays as it is.
class CFaceColorInfo : public CObject {
 public:
  explicit CFaceColorInfo(qmnvtCvFace* face);
  ~CFaceColorInfo() override;

  qmnvtCvFace* GetFace() const { return m_pFace; }
  bool GetKeep() const { return m_bKeep; }
  void SetKeep(bool keep) { m_bKeep = keep; }
  // Whether the face had an appearance of its own when it was first coloured.
  bool HadOwnAppearance() const { return m_bOwnAppearance; }
  const double* GetSavedAppearance() const { return m_saved; }
  const double* GetAppliedAppearance() const { return m_applied; }

  // Reads the face's appearance into the saved (and applied) values; defaults are the
  // document's when neither face nor body has one.
  void SaveFaceAppearance(const double* documentDefault);
  // Puts the colour (0x00BBGGRR) into the applied values and gives them to the face.
  void ApplyFaceColor(COLORREF colour);
  // The applied values become the saved ones and the keep flag is set.
  void KeepCurrentColour();

 private:
  qmnvtCvFace* m_pFace;
  bool m_bKeep = false;
  bool m_bOwnAppearance = false;
  // Set when the colours were made to stay (KeepCurrentColour).
  bool m_bMadeToStay = false;
  double m_saved[9] = {};
  double m_applied[9] = {};
};

// A document's records, at most one per face, and its default appearance.
class CFaceColorStore {
 public:
  CFaceColorStore() = default;
  ~CFaceColorStore();
  CFaceColorStore(const CFaceColorStore&) = delete;
  CFaceColorStore& operator=(const CFaceColorStore&) = delete;

  void SetDefaultAppearance(const double* values9);
  const double* GetDefaultAppearance() const { return m_default; }
  CFaceColorInfo* Find(qmnvtCvFace* face) const;
  void Append(CFaceColorInfo* record);
  const std::list<CFaceColorInfo*>& GetRecords() const { return m_records; }
  // Unlinks the face's record (the caller deletes it); null when it has none.
  CFaceColorInfo* Unlink(qmnvtCvFace* face);

 private:
  std::list<CFaceColorInfo*> m_records;
  // Each face's record in the list: a comparison colours thousands of faces.
  std::unordered_multimap<qmnvtCvFace*, std::list<CFaceColorInfo*>::iterator> m_index;
  double m_default[9] = {};
};

// With on, gives the face the colour and records its former appearance (one record per face);
// with on cleared, deletes its record. Activates the document when it is not the active one.
void ColorFace(CAddInDoc* doc, qmnvtCvFace* face, COLORREF colour, bool on);
// Shows every body in the document's part in the colour, or hides them; redraws the document.
void ColorBodies(CAddInDoc* doc, const std::vector<IBody2*>& bodies, COLORREF colour, bool on);
// True when the face had a record (which is deleted).
bool RemoveFaceColorInfo(CFaceColorStore& store, qmnvtCvFace* face);
void RemoveAllFaceColorInfos(CFaceColorStore& store);
