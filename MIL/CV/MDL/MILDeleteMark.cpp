/*
 * Marks faces by attaching a text attribute and later tests for that attribute or removes it. One
 * definition, shared by the whole process, stands behind all marks: setting a mark creates it on
 * demand, while testing and clearing do nothing without it. Faces are turned into entities first,
 * since attributes hang on entities.
 */
#include "MIL/CV/MDL/MILDeleteMark.h"

namespace {

MDLAttribDef* g_deleteMarkDef = nullptr;

constexpr const char* kDeleteMarkText = "TRV_AFR_DELFAS_ATTRIB";

MDLEntity EntityOf(const MDLFace& face) { return face.GetEntity().value; }

}  // namespace

void MILDefineDeleteMark(const MDLEntity& entity)
{
    if (g_deleteMarkDef) return;
    g_deleteMarkDef = MDLAttribDef::CreatePrefixed("TRV_AFR_DELFAS_ATTRIB_DEF", entity);
    // A definition the host refused is dropped, so the next mark tries again.
    if (g_deleteMarkDef->GetId() == 0) MILDeleteAttribDef(g_deleteMarkDef);
}

void MILReleaseDeleteMark() { MILDeleteAttribDef(g_deleteMarkDef); }

const MDLAttribDef* MILDeleteMarkDef() { return g_deleteMarkDef; }

void MILSetDeleteMark(const MDLEntity& entity)
{
    // Tested before the definition is made, so a null entity is never used to create it.
    if (entity == nullptr) return;
    MILDefineDeleteMark(entity);
    MILSetAttribText(kDeleteMarkText, entity, g_deleteMarkDef);
}

void MILSetDeleteMark(const MDLFace& face) { MILSetDeleteMark(EntityOf(face)); }

bool MILHasDeleteMark(const MDLFace& face)
{
    // Without a definition no face can carry a mark.
    if (!g_deleteMarkDef) return false;
    // The text comes back as a new array owned here; its content is not compared.
    char* text = MILGetAttribText(EntityOf(face), g_deleteMarkDef);
    if (!text) return false;
    delete[] text;
    return true;
}

void MILClearDeleteMark(const MDLFace& face)
{
    if (!g_deleteMarkDef) return;
    MILRemoveAttribText(EntityOf(face), g_deleteMarkDef);
}

void MILClearDeleteMarks(const MDLBody& body)
{
    if (!g_deleteMarkDef || body == nullptr) return;
    MILEntityList faces;
    body.GetAllFaces(faces);
    // The cast relies on GetAllFaces having filled the list with faces.
    for (int i = 0; i < faces.GetCount(); ++i) MILClearDeleteMark(MDLFace(static_cast<IFace2*>(faces.GetAt(i))));
}
