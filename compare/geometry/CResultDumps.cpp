/*
 * Writes the comparison's counts, volumes and face identifiers to text files with stdio. The three
 * CDiffSet methods open their file through RdOpen and return silently when that fails; the handle
 * closes itself at the end of the scope. WriteFaceReport calls RdDocument for each side, which
 * hands the changed and then the new faces to WriteFaceLines. The identifiers are read through one
 * attribute definition that the application object holds, made on the first face that needs it.
 * Missing documents are written as empty texts and zero counts, so the layout of a file stays the
 * same.
 */
#include "compare/geometry/CResultDumps.h"

#include <memory>
#include <string>

#include "MIL/MDLAttribDef.h"
#include "compare/geometry/CAddInApp.h"
#include "compare/geometry/CAddInDoc.h"
#include "compare/geometry/CBodyDiffSettings.h"
#include "compare/geometry/CDiffSet.h"
#include "compare/geometry/qmnvtCvFace.h"
#include "platform/com/ComBase.h"
#include "platform/host/IEntity.h"
#include "ui/HtmlText.h"

namespace {

constexpr const char* kRdFaceIdName = "FaceID";
constexpr const char* kRdMissingFaceId = "Error:Attribute to this face not attached";

// unique_ptr skips the deleter for a null pointer, so fclose is not reached when the file could
// not be opened.
struct RdFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using RdFile = std::unique_ptr<std::FILE, RdFileCloser>;

// Replaces an existing file; null when it cannot be made.
RdFile RdOpen(const CString& path) { return RdFile(path.IsEmpty() ? nullptr : std::fopen(path.str().c_str(), "wb")); }

// Texts of documents and models stand between the report's tags escaped, so that a name holding
// "<" or "&" cannot end an element or add one.
std::string RdText(const CString& text) { return halvory::ui::HtmlEscape(text.str()).str(); }

// The face's identifier: the text of its "FaceID" attribute; empty when it has none.
std::string RdFaceId(qmnvtCvFace* face) {
  IEntity* entity = face ? face->GetEntity() : nullptr;
  // This runs before the null test on the entity, which is fine because the lookup accepts a null
  // carrier and then makes no new definition.
  const MDLAttribDef* definition = GetFaceIdAttributeDef(entity);
  if (!entity || !definition) return std::string();
  BSTR text = nullptr;
  if (FAILED(entity->IGetStringAttribute(definition->GetId(), &text)) || !text) return std::string();
  const std::string id = halvory::com::ToString(text);
  // The text belongs to the caller once the host has handed it out, so it is freed here after its
  // characters are copied into id.
  SysFreeString(text);
  return id;
}

void RdDocument(std::FILE* file, CAddInDoc* doc) {
  std::fprintf(file, "<NAME> %s </NAME>\n", RdText(doc ? doc->GetTitle() : CString()).c_str());
  std::fprintf(file, "<PATH> %s </PATH>\n", RdText(doc ? doc->GetPathName() : CString()).c_str());
  std::fprintf(file, "<TOTALFACECOUNT> %d </TOTALFACECOUNT>\n", doc ? doc->GetFaceCount() : 0);
  // Stands in for both lists of a missing document. It must outlive the two references below,
  // which may be bound to it.
  const QMFpArray<qmnvtCvFace*> none;
  const QMFpArray<qmnvtCvFace*>& changed = doc ? doc->GetChangedFaces() : none;
  const QMFpArray<qmnvtCvFace*>& fresh = doc ? doc->GetNewFaces() : none;
  std::fprintf(file, "<MODIFIEDFACE>\n<COUNT> %d </COUNT>\n", changed.GetSize());
  WriteFaceLines(changed, file);
  std::fprintf(file, "</MODIFIEDFACE>\n<UNIQUEFACE>\n<COUNT> %d </COUNT>\n", fresh.GetSize());
  WriteFaceLines(fresh, file);
  std::fprintf(file, "</UNIQUEFACE>\n");
}

}  // namespace

const MDLAttribDef* GetFaceIdAttributeDef(IEntity* carrier) {
  if (!m_pTheApp) return nullptr;
  // A reference to the application's own pointer, so the assignment below stores the definition
  // there and later calls reuse it.
  MDLAttribDef*& definition = m_pTheApp->FaceIdAttribDef();
  if (!definition && carrier) {
    // The layer remembers the identifier the host gave the name in this process, so a later
    // application gets the same definition without defining it again.
    definition = new MDLAttribDef(kRdFaceIdName, MDLEntity(carrier));
    // An identifier of 0 counts as a failed definition, which is deleted instead of being kept for
    // later faces.
    if (definition->GetId() == 0) MILDeleteAttribDef(definition);
  }
  return definition;
}

void WriteFaceLines(const QMFpArray<qmnvtCvFace*>& faces, std::FILE* file) {
  if (!file) return;
  for (qmnvtCvFace* face : faces) {
    const std::string id = RdFaceId(face);
    // A face without an identifier still gets a line, so the number of lines matches the count
    // written before the list.
    std::fprintf(file, "<FACEID> %s </FACEID>\n", id.empty() ? kRdMissingFaceId : RdText(CString(id.c_str())).c_str());
  }
}

void CDiffSet::WriteFaceCountDump(CString path) const {
  RdFile file = RdOpen(path);
  if (!file) return;
  std::fprintf(file.get(), "Nuvanta\n");
  // Three lines per document: all faces, changed faces, new faces. With the heading and the two
  // tolerances the file has nine lines, and a reader has to go by their order because they carry
  // no labels.
  for (CAddInDoc* doc : {m_pDoc1, m_pDoc2}) {
    std::fprintf(file.get(), "%d\n", doc ? doc->GetFaceCount() : 0);
    std::fprintf(file.get(), "%d\n", doc ? doc->GetChangedFaces().GetSize() : 0);
    std::fprintf(file.get(), "%d\n", doc ? doc->GetNewFaces().GetSize() : 0);
  }
  std::fprintf(file.get(), "%2.3e\n", NvtToolSetting(kNvtPosTolerance, -1.0));
  std::fprintf(file.get(), "%2.3e\n", NvtToolSetting(kNvtAngleTolerance, -1.0));
}

void CDiffSet::WriteVolumeDump(CString path) const {
  // Tested before the file is opened, because opening truncates: with the volume comparison
  // switched off, a dump already at this path stays as it is.
  if (NvtToolSetting(kNvtDoVolumeDiff, 0) != 1) return;
  RdFile file = RdOpen(path);
  if (!file) return;
  static const BodyList kNone;
  // The order fixes the file's layout: first minus second, second minus first, common part. The
  // middle list lives in document 2, hence the empty substitute when there is none.
  const BodyList* lists[3] = {&m_AmBBodies, m_pDoc2 ? &m_pDoc2->GetSubtractBodies() : &kNone, &m_CommonBodies};
  std::fprintf(file.get(), "VolDiff\n");
  for (const BodyList* list : lists) {
    std::fprintf(file.get(), "%d\n", int(list->size()));
    std::fprintf(file.get(), "%2.8e\n", CAddInDoc::TotalBodyVolume(*list));
  }
  std::fprintf(file.get(), "%2.8lf", m_VolDiffTime);
}

void CDiffSet::WriteFaceReport(CString path) const {
  RdFile file = RdOpen(path);
  if (!file) return;
  std::fprintf(file.get(), "<NUVANTAREGREPORT>\n<REFDOC>\n");
  RdDocument(file.get(), m_pDoc1);
  std::fprintf(file.get(), "</REFDOC>\n<MODDOC>\n");
  RdDocument(file.get(), m_pDoc2);
  std::fprintf(file.get(), "</MODDOC>\n");
  std::fprintf(file.get(), "<POSTOL> %2.3e </POSTOL>\n", NvtToolSetting(kNvtPosTolerance, -1.0));
  std::fprintf(file.get(), "<ANGTOL> %2.3e </ANGTOL>\n", NvtToolSetting(kNvtAngleTolerance, -1.0));
  std::fprintf(file.get(), "</NUVANTAREGREPORT>\n");
}
