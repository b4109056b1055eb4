// The suite's wrapper of one open host document. The application object makes one per host
// document it meets (through its factories), keeps it in its list and deletes it when the
// host destroys the document. Part, assembly and drawing wrappers derive from it; each tool
// derives its own document classes from those.
//
// The wrapper owns one reference on its host document, handed over by its creator. A wrapper
// made on a null document answers every query with its no-document value.
#pragma once

#include <list>
#include <vector>

#include "framework/QMFpArray.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

struct IBody2;
struct IComponent2;
struct IFace2;
struct IVertex;
struct IConfiguration;
struct IFeature;
struct IFeatureManager;
struct IModelDoc;
struct IModelDoc2;
struct IModelDocExtension;
struct IModelView;
struct IPartDoc;
struct ISelectionMgr;
struct ITextFormat;
struct IUnknown;
class CCvApp;
class CCvGraphicsView;

class CCvModelDoc : public CObject {
 public:
  // Takes over the caller's reference on doc.
  explicit CCvModelDoc(IModelDoc* doc);
  ~CCvModelDoc() override;

  // --- Overridable operations -----------------------------------------------------------------

  // Records the owning application. Part, assembly and drawing wrappers also create and
  // connect their event sink here.
  virtual void SetApp(CCvApp* app);
  // A new view wrapper; tools answer their own view class.
  virtual CCvGraphicsView* CreateNewView();
  // Fills the 12 mass-property values; 1 on success, 0 (all values 0) otherwise.
  virtual int ComputeMassProperties();
  virtual bool IsEmpty();
  virtual bool IsSketchActive();
  // The feature of that name; null here, the part wrapper answers it.
  virtual IFeature* FindFeature(CString name);

  // --- Identity ---------------------------------------------------------------------------

  IModelDoc* GetModelDoc() { return m_pModelDoc; }  // no reference added
  IModelDoc2* GetModelDoc2();                        // the caller releases it
  CCvApp* GetApp() { return m_pApp; }
  // The tool's own document object that this wrapper stands for, when the tool keeps one
  // beside the wrapper (not owned; the tool sets and reads it).
  CObject* GetToolDocument() const { return m_pToolDocument; }
  void SetToolDocument(CObject* document) { m_pToolDocument = document; }

  CString GetPathName();
  CString GetTitle();
  // 0 part, 1 assembly, 2 drawing, 3 anything else (and without a document).
  int GetDocKind();
  // Bytes of the file at the document's path; 0 without a document, path or readable file.
  unsigned long long GetFileSize();
  bool IsTempCopy() { return !m_strSourcePath.IsEmpty(); }
  // The file a temporary copy was made from (empty for a document that is no copy).
  CString GetOriginalPath() { return m_strSourcePath; }
  void SetOriginalPath(const CString& path) { m_strSourcePath = path; }
  // A working copy that the caller of a silent comparison made and closes itself: the document
  // is named by the file it was copied from, but the comparing tool does not close or delete it.
  void SetCallersCopyOf(const CString& source) {
    SetOriginalPath(source);
    m_bCallersCopy = true;
  }
  bool IsCallersCopy() const { return m_bCallersCopy; }
  // A document a silent comparison opened for its caller: the caller's working copy of
  // `source`, unless no source is given, the comparison made a copy of its own (copiedHere) or
  // the document is a temporary copy already.
  void TakeCallersCopyOf(const CString& source, bool copiedHere) {
    if (!copiedHere && !source.IsEmpty() && !IsTempCopy()) SetCallersCopyOf(source);
  }
  bool IsActiveDoc();

  // --- Views ------------------------------------------------------------------------------

  // Wraps a host view unless it is wrapped already; takes over the caller's reference.
  void AddView(IModelView* view);
  // Appends a view wrapper the caller made and attached to one of this document's views; the
  // document owns it from now on.
  void AppendView(CCvGraphicsView* view);
  void RemoveView(CCvGraphicsView* view);
  CCvGraphicsView* FindView(IModelView* view);
  CCvGraphicsView* GetActiveView();
  const std::list<CCvGraphicsView*>& GetViewList() const { return m_viewList; }
  void UpdateActiveViewDisplay();
  void GetViewNames(std::vector<CString>& names);
  void GetUserViewNames(std::vector<CString>& names);
  // 0 for the standard view names (case-sensitive), 1 otherwise.
  int IsUserViewName(CString name);
  void MakeUniqueViewName(CString& name);

  // --- Features ---------------------------------------------------------------------------

  bool HasSolidFeatures();
  bool HasUnsuppressedSolidFeatures();
  int CountUserFeatures();
  int CountSuppressedFeatures();
  CString GetDetailCabinetName();
  // True when the type name occurs in the text of the tree's system folder types.
  static bool IsSystemFolderType(const CString& typeName);
  // Adds the names of the coordinate systems at the head of the list; returns 1.
  int GetCoordinateSystemNames(std::list<CString>& names);

  // --- Configurations ---------------------------------------------------------------------

  CString GetActiveConfigurationName();
  // The comment of the active configuration; empty when there is none.
  CString GetActiveConfigurationText();
  // Appends the document's configuration names in the host's order; answers how many.
  int GetConfigurationNames(std::list<CString>& names);
  // The number of configuration names of the document; -1 without a document.
  int GetNameListCount();
  int ActivateConfiguration(CString name);
  bool IsConfigurationNameUsed(CString name);
  CString MakeUniqueConfigurationName(CString base);
  // With an empty parent name a top-level configuration, else one derived from the parent.
  // 1 when the host made it and handed it out (the caller releases *configuration).
  int AddConfiguration(CString name, CString comment, CString alternateName, long options,
                       IConfiguration** configuration, CString parentName,
                       CString description);

  // --- Attachments ------------------------------------------------------------------------

  // Packs the folder into "<folder>.hvr", attaches it and deletes the archive file.
  int AttachFolderArchive(CString folder);
  // The name AttachFolderArchive(folder) gives the archive: the folder's own name followed by
  // ".hvr"; empty when the path names no folder.
  static CString FolderArchiveName(const CString& folder);
  // The same under the attachment name `archiveName` (a file name, no folder).
  int AttachFolderArchive(CString folder, CString archiveName);
  int AttachFile(CString path);
  bool HasAttachment(CString fileName);
  CString GetAttachmentPath(CString fileName);

  // --- Document preferences ---------------------------------------------------------------

  bool GetUserPreferenceToggle(int id);
  bool SetUserPreferenceToggle(int id, int value);
  double GetUserPreferenceDoubleValue(int id);
  int GetUserPreferenceIntegerValue(int id);
  // The document's text preference of that id; empty without a document.
  CString GetUserPreferenceStringValue(int id);
  // The document's text format of that kind (0 to 8), a reference for the caller; null without
  // a document or when the host has none of that kind.
  ITextFormat* GetUserPreferenceTextFormat(int kind);
  void SavePreferenceToggles();
  void RestorePreferenceToggles();
  void ClearToggle197();
  void ClearToggles32And33();
  void SaveToggle3();
  void ClearToggle3();
  void RestoreToggle3();

  // --- Mass properties --------------------------------------------------------------------

  double GetMassProperty0() { return MassProperty(0); }
  double GetMassProperty1() { return MassProperty(1); }
  double GetMassProperty2() { return MassProperty(2); }
  double GetMassProperty3() { return MassProperty(3); }
  double GetMassProperty5() { return MassProperty(5); }

  // --- Bodies of faces and vertices (CCvModelDocBodies.cpp) -----------------------------------

  // The face's body when its kind (IBody2::GetType) is bodyType, else null; the caller
  // releases it.
  IBody2* GetFaceBody(IFace2* face, long bodyType);
  // The body of the first edge at the vertex whose body is of kind bodyType, else null; the
  // caller releases it.
  IBody2* GetVertexBody(IVertex* vertex, long bodyType);
  // Appends every face of the body, each with one reference the caller releases.
  void GetBodyFaces(IBody2* body, QMFpArray<IFace2*>& list);
  // Empties the list (no references are released), then appends every vertex of the body, each
  // with one reference the caller releases.
  void GetBodyVertices(IBody2* body, QMFpArray<IVertex*>& list);

  // --- Components -------------------------------------------------------------------------

  void CountComponentFiles(int& count, IComponent2* component);
  bool IsPartFile(IComponent2* component);
  bool IsAssemblyFile(IComponent2* component);

  // --- Display, selection and lights ------------------------------------------------------

  void RefreshDisplay();
  void RedrawGraphics();
  void ZoomToFit();
  void ClearSelection();
  bool SuppressSelection();
  bool UnsuppressSelection();
  bool GetDirectionLightProperties(long id, double& ambient, double& diffuse, double& specular,
                                   long& colour, short& enabled, short& fixedToModel,
                                   double& x, double& y, double& z);
  bool SetDirectionLightProperties(long id, double ambient, double diffuse, double specular,
                                   long colour, short enabled, short fixedToModel, double x,
                                   double y, double z);
  // The same values of a directional light named by the host (a scene light's name).
  bool GetLightProperties(BSTR name, double& ambient, double& diffuse, double& specular,
                          long& colour, short& enabled, short& fixedToModel, double& x, double& y,
                          double& z);
  bool SetLightProperties(BSTR name, double ambient, double diffuse, double specular, long colour,
                          short enabled, short fixedToModel, double x, double y, double z);
  bool SuppressSelected() { return SuppressSelection(); }
  bool UnsuppressSelected() { return UnsuppressSelection(); }
  int GetHalvedCount(short first, short second);
  // The document's dependency entries (without traverse) halved: one per referenced document.
  int GetDependencyCount() { return GetHalvedCount(0, 0); }
  CString GetTextByIndex(int index);
  // The value and the type of the custom property of that name (an empty configuration: the
  // document's own properties); empty and -1 without a document or such a property.
  CString GetCustomPropertyValue(CString configuration, CString name);
  int GetCustomPropertyType(CString configuration, CString name);
  // The number of custom properties (an empty configuration: the document's own); -1 without a
  // document, 0 for a count the host answers below 0.
  int GetCustomPropertyCount(CString configuration);
  // A new array of GetCustomPropertyCount(configuration) names (empty where the host gives
  // none), null for a count of 0 or less; the caller frees it with delete[].
  CString* GetCustomPropertyNames(CString configuration);
  // The external references of a source (null or the document: its own; a feature: the
  // feature's): their number (0 for a count the host answers below 0, -1 when it gives no
  // answer), and the list: two texts and a status per reference, only what the host filled.
  int GetExternalReferenceCount(IUnknown* source);
  int ListExternalReferences(IUnknown* source, std::vector<CString>& texts, std::vector<int>& statuses);
  // The caller releases the object.
  IUnknown* GetObjectByIndex(int index);
  void ReadViewOnlyFlag();
  void ReloadFromFile();
  // 0 when the user refused to switch the document option on, else 1.
  int ConfirmDocumentOption(CString prompt);

 protected:
  double MassProperty(int index) const { return m_pMassProps ? m_pMassProps[index] : 0.0; }

  IModelDoc* m_pModelDoc = nullptr;
  CObject* m_pToolDocument = nullptr;
  std::list<CCvGraphicsView*> m_viewList;
  CCvApp* m_pApp = nullptr;
  long m_lSavedToggle197 = 0;
  long m_lSavedToggle32 = 0;
  long m_lSavedToggle33 = 0;
  long m_lSavedToggle3 = 0;
  short m_bViewOnly = 0;
  double* m_pMassProps = nullptr;
  IFeatureManager* m_pFeatureManager = nullptr;
  IModelDocExtension* m_pDocExtension = nullptr;
  CString m_strSourcePath;
  bool m_bCallersCopy = false;
  bool m_bAttached = false;
};

// A host feature's integer status; -1 for a null feature.
long GetFeatureStatus(IFeature* feature);

// Entity lookups by id. FindById asks the part for the feature with that id and answers it
// only when the feature's own id is that id; FindInListById walks the selected objects and
// answers the first feature whose id matches. The caller releases what they answer.
IFeature* FindById(IPartDoc* source, long id);
IFeature* FindInListById(ISelectionMgr* source, long id);
