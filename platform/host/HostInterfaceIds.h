// The interface ids by which the suite asks the host's features, faces, edges and vertices for
// their interfaces, besides the stand-in's own ids: each object answers them with the same
// pointer as its own interface (IFeature, IFace2, IEdge, IVertex).
#pragma once

#include "platform/com/ComBase.h"

namespace halvory::host {

inline constexpr GUID kHostFeatureId = com::Guid("{83A33D38-27C5-11CE-BFD4-00400513BB57}");
inline constexpr GUID kHostFaceId = com::Guid("{83A33D3E-27C5-11CE-BFD4-00400513BB57}");
inline constexpr GUID kHostEdgeId = com::Guid("{83A33D42-27C5-11CE-BFD4-00400513BB57}");
// Drawing views (the sheet's own view too) answer it with their IView.
inline constexpr GUID kHostViewId = com::Guid("{83A33D50-27C5-11CE-BFD4-00400513BB57}");
inline constexpr GUID kHostVertexId = com::Guid("{83A33D63-27C5-11CE-BFD4-00400513BB57}");

}  // namespace halvory::host
