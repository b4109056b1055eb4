// The geometry compare tool's wrapper of one host part or assembly: the document's
// interfaces, the faces of the face comparison sorted by outcome, the result bodies of the
// volume comparison, the face-colour store, saved display toggles and, for an assembly, the
// part the tool made from it. The application keeps one per open part or assembly; the
// wrapper goes when the host closes its document (part event 2) or the application ends.
//
// The document-level requests (title, path, views, configurations, attachments) are the
// framework's document wrapper's; this class adds what the comparison keeps.
#pragma once

#include <vector>

#include "compare/geometry/CFaceColorInfo.h"
#include "framework/CCvModelDoc.h"
#include "framework/QMFpArray.h"
#include "MIL/mil_transform.h"

struct IAssemblyDoc;
struct IBody2;
struct ICallout;
struct IComponent2;
struct IFace2;
class CNvtPartEvents;
class qmnvtCvFace;

class CAddInDoc : public CCvModelDoc {
 public:
  using BodyList = std::vector<IBody2*>;

  // Takes over the caller's reference on doc; path is the name it was opened under.
  CAddInDoc(IModelDoc* doc, CString path);
  ~CAddInDoc() override;

  // --- Interfaces -------------------------------------------------------------------------
  // A part's own part interface, or the part made from an assembly (null until then).
  IPartDoc* GetPartDoc() const { return m_pPartDoc; }
  IAssemblyDoc* GetAssemblyDoc() const { return m_pAssemblyDoc; }
  bool IsAssembly() const { return m_pAssemblyDoc != nullptr; }
  CString GetPath() const { return m_strPath; }
  void SetPath(const CString& path) { m_strPath = path; }
  CFaceColorStore& GetFaceColorStore() { return m_colorStore; }
  // The callout a face is selected with (label "Entity", boxed, straight leader at first); null
  // when the document's selection manager gave none. No reference added.
  ICallout* GetSelectionData() const { return m_pSelectionData; }

  // --- Results ----------------------------------------------------------------------------
  QMFpArray<qmnvtCvFace*>& GetSameFaces() { return m_sameFaces; }
  QMFpArray<qmnvtCvFace*>& GetNewFaces() { return m_newFaces; }
  QMFpArray<qmnvtCvFace*>& GetChangedFaces() { return m_changedFaces; }
  // B minus A bodies (each with one reference the list owns) and their display copies.
  BodyList& GetSubtractBodies() { return m_subtractBodies; }
  BodyList& GetSubtractBodyCopies() { return m_subtractCopies; }
  // Body features the saving of volume results made in this document for document 2's set
  // (each with one reference), released with the results.
  std::vector<IUnknown*>& GetSavedBodyFeatures() { return m_savedBodyFeatures; }
  // Volume results were saved into the document: it is never reloaded to undo the comparison.
  void MarkResultsSaved() { m_bResultsSavedInto = true; }
  bool WereResultsSaved() const { return m_bResultsSavedInto; }
  bool WasComparisonMade() const { return m_bComparisonMade; }
  void SetComparisonMade(bool made) { m_bComparisonMade = made; }
  bool GetShowFlag(int which) const { return which == 0 ? m_bShow1 : m_bShow2; }
  void SetShowFlag(int which, bool show) { (which == 0 ? m_bShow1 : m_bShow2) = show; }

  // Face colours (each redraws the document afterwards; ColourFaces only when asked, for a
  // caller that changes more before it redraws once).
  void ColourFaces(bool apply, bool redraw = true);
  void ApplyFaceColours();
  void ColourSameFaces(bool apply);
  void ColourNewFaces(bool apply);
  void ColourChangedFaces(bool apply);
  // Shows or hides the B minus A bodies (no redraw).
  void ColourSubtractBodies(bool apply);
  // Redraws the document's graphics; nothing once its document is being destroyed.
  void Redraw();
  void ResetResults();
  // The current colours stay when the records go.
  void RestoreColourMemory();

  // A colour of the tool's settings key, or the fallback when the key has none.
  static COLORREF SettingsColour(const char* name, COLORREF fallback);

  // --- Queries and services ---------------------------------------------------------------
  // Every face of the part's solid and sheet bodies in host order, each with one reference
  // the caller releases; the caller frees the array. Null with count 0 when there is none.
  IFace2** GetAllFaces(int& count);
  int GetFaceCount();
  // Appends the part's bodies of the kind (0 solid, 1 sheet) in host order, each with one
  // reference the list's owner releases.
  void GetBodies(int kind, BodyList& list);
  // The sum of the bodies' volumes (the modelling layer's, from the host's mass properties); 0
  // for an empty list. The list is left as it is.
  static double TotalBodyVolume(const BodyList& list);
  // Asks the host to give the document (a new one, never saved) the title; the host's answer.
  bool SetTitle(CString name);
  bool HasNoBodies();
  // Whether every solid and sheet body passes the host's body check (the checks stop at the
  // first that fails); asked once and kept.
  bool CheckBodies();
  // Whether CheckBodies has asked the host (its answer is kept).
  bool WereBodiesChecked() const { return m_bBodiesChecked; }
  // From the document's mass properties (centre, volume, mass when the host computes them);
  // the area is always the sum of the faces' positive areas.
  void GetMassProperties(double centre[3], double& volume, double& area, double& mass);
  // Adds to count the part and assembly components below `component` (by their files'
  // extensions), all levels.
  void CountPartAndAssemblyComponents(int& count, IComponent2* component);
  int ShowConfiguration(CString name);
  // Whether the user edits a component of the assembly in place (the edit target is not the
  // assembly itself); false for a part.
  bool IsEditingComponent();
  // Applies the transform (16 values, the host's convention) to every solid body of the part;
  // the last body's answer.
  bool ApplyTransformToBodies(const double* xform16);
  // The inverse of that transform on every solid body: the bodies go back where they were.
  bool ApplyInverseTransformToBodies(const double* xform16);
  // Zooms the active view to fit the document.
  void FitView();
  // The transform the comparison gave the document; null until one was given.
  const mil_transform* GetTransform() const { return m_bHasTransform ? &m_transform : nullptr; }
  void SetTransform(const mil_transform& transform) {
    m_transform = transform;
    m_bHasTransform = true;
  }
  // The geometry compare tool's view wrapper.
  CCvGraphicsView* CreateNewView() override;
  void ShowStandardView();
  void SaveToggles();
  void ClearToggles32And33();
  void ClearToggle31();
  void RestoreToggles();
  // An attachment put into the document by this wrapper (AttachFile, AttachFolderArchive).
  bool WasAttachmentAdded() const { return m_bAttached; }
  // The host's restricted state (value 1) and lock.
  bool IsRestricted();
  bool IsLocked();
  int Lock();
  int Unlock();
  // Stores whether the document has changes the user has not saved, as the host reports it.
  void RecordState();
  // Reloads the document from its file, discarding changes, when the recorded state says it
  // had no unsaved change of the user's and the tool put nothing into it; true when asked.
  bool ReloadIfUnchanged();
  // Saves an assembly as a new part in the temporary folder and opens it; its part interface
  // becomes this wrapper's. True when the part was opened.
  bool SaveAssemblyAsPart();
  // The temporary part this wrapper made with SaveAssemblyAsPart; empty when none.
  CString GetMadePartPath() const { return m_strMadePart; }
  // The made part is gone: forgets its path and, for an assembly, its part interface.
  void ForgetMadePart();

  // Part events of the document's sink.
  void OnDocumentDestroy();
  void OnActiveViewChange();
  void OnFileSaveAs(CString path);

 private:
  void ColourFaceList(QMFpArray<qmnvtCvFace*>& faces, COLORREF colour, bool apply);
  void ClearFaces(QMFpArray<qmnvtCvFace*>& faces);
  void AddActiveView();

  IPartDoc* m_pPartDoc = nullptr;
  IAssemblyDoc* m_pAssemblyDoc = nullptr;
  CNvtPartEvents* m_pEvents = nullptr;
  ICallout* m_pSelectionData = nullptr;
  QMFpArray<qmnvtCvFace*> m_sameFaces;
  QMFpArray<qmnvtCvFace*> m_newFaces;
  QMFpArray<qmnvtCvFace*> m_changedFaces;
  BodyList m_subtractBodies;
  BodyList m_subtractCopies;
  std::vector<IUnknown*> m_savedBodyFeatures;
  CFaceColorStore m_colorStore;
  bool m_bShow1 = true;
  bool m_bShow2 = true;
  // The host's save flag when the driver recorded it: -1 unset, 0 no unsaved change, 1 some.
  short m_nState = -1;
  bool m_bComparisonMade = false;
  bool m_bResultsSavedInto = false;
  // The host is destroying the document: what is undone on it is not drawn any more.
  bool m_bDocumentGoing = false;
  bool m_bBodiesChecked = false;
  bool m_bBodiesGood = false;
  short m_nSavedToggle31 = 0;
  short m_nSavedToggle32 = 0;
  short m_nSavedToggle33 = 0;
  CString m_strPath;
  CString m_strMadePart;
  mil_transform m_transform;
  bool m_bHasTransform = false;
};
