// The parameters of a recognised surface read back from its text: the one member of the face
// that reads the recognition's text form, so it sits with the layer's operations above the
// recognition.

#include "MIL/Common/KMIL/MILFace.h"
#include "bodydiff/recognition/SimGeom.h"

MILResult<bool> MILFace::GetParamsFromSimGeom(const CSimGeomSurface* surface, int kind, mil_position& root,
                                              mil_vector& axis, double& radius, double& second) const
{
    MILResult<bool> result;
    char* text = nullptr;
    if (surface)
        surface->ToText(&text);
    else
        WriteNoSurfaceText(&text);
    bool sense = false;
    switch (kind) {
    case 0: result.value = ReadPlanarText(text, root, axis) != 0; break;
    case 1: result.value = ReadConicalText(text, root, axis, radius, second, sense) != 0; break;
    case 2: result.value = ReadSphericalText(text, root, radius, sense) != 0; break;
    case 3: result.value = ReadToroidalText(text, root, axis, radius, second, sense) != 0; break;
    case 5: result.value = ReadExtrudeText(text, axis, second) != 0; break;
    case 6: result.value = ReadRevolvedText(text, axis, root) != 0; break;
    default: result.value = false; break;
    }
    delete[] text;
    return result;
}
