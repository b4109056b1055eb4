// The thickness document's viewer file: the analysed body's coloured facets, a details panel
// with the analysis settings and the colour legend, written through the viewer binder.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/CResHandleScope.h"
#include "platform/mfc/UiTypes.h"
#include "platform/mfc/UserAgent.h"
#include "platform/outside/vexlor/Vexlor.h"
#include "platform/win/Files.h"
#include "thickness/kernel/qmtklColorMap.h"
#include "thickness/kernel/qmtklLibBody.h"
#include "thickness/kernel/qmtklLibFace.h"
#include "thickness/kernel/qmtklLibFacet.h"
#include "thickness/kernel/qmtklLibVertex.h"
#include "thickness/tool/WelthamIds.h"
#include "thickness/tool/qmwltAnalysisParams.h"
#include "thickness/tool/qmwltAnalysisRunner.h"
#include "thickness/tool/qmwltCvApp.h"
#include "thickness/tool/qmwltCvDoc.h"
#include "thickness/tool/qmwltViewerBinder.h"
#include "ui/ResourceStrings.h"
#include "ui/qmRepWriter.h"

namespace {

// Legend bar: x from kBarRight to kBarLeft, y from kBarBottom to kBarTop; 75 colour steps of
// 10 lines 0.001 apart.
constexpr double kBarLeft = -0.77;
constexpr double kBarRight = -0.7;
constexpr double kBarBottom = -0.58;
constexpr double kBarTop = 0.17;
// The steps have to fill the bar exactly: 75 * 10 lines * 0.001 = 0.75, which is kBarTop -
// kBarBottom (0.17 + 0.58). Changing one of these constants alone leaves a gap under the frame or
// draws lines beyond it.
constexpr int kBarSteps = 75;
constexpr int kLinesPerStep = 10;
constexpr double kLineGap = 0.001;
constexpr float kTextHeight = 0.04f;

CString ToolString(int id) {
  CResHandleScope scope;
  return LoadResString(id);
}

// Red goes to the low byte, and fractions are cut off: (255, 128, 0) gives 255 + 128 * 256 =
// 33023. The channels must lie in 0..255, because a larger one would run into its neighbour's
// bits.
std::uint32_t ToColorRef(double r, double g, double b) {
  return std::uint32_t(int(r)) | (std::uint32_t(int(g)) << 8) | (std::uint32_t(int(b)) << 16);
}

// Red, green and blue of a COLORREF.
void ColorChannels(int colour, double& r, double& g, double& b) {
  r = colour & 0xFF;
  g = (colour >> 8) & 0xFF;
  b = (colour >> 16) & 0xFF;
}

// The font carries the weight alone. The text's size goes separately as kTextHeight, so
// font.lfHeight stays 0.
void DrawText(qmwltViewerBinder& binder, ZVBillBoard* board, const CString& text, double x, double y, int weight) {
  LOGFONTW font{};
  font.lfWeight = weight;
  const double position[3] = {x, y, 0.0};
  binder.DrawZVText(board, text, position, &font, kTextHeight);
}

// A filled rectangle of the legend: x from kBarRight to kBarLeft, y from y1 to y2.
void DrawSwatch(qmwltViewerBinder& binder, ZVBillBoard* board, double y1, double y2, int colour) {
  // The corners go round the rectangle, so its outline does not cross itself whichever of y1 and
  // y2 is larger. DrawZVPolygon gets the number of points, 4, and not the 12 floats.
  float corners[12] = {float(kBarRight), float(y1), 0.f, float(kBarLeft), float(y1), 0.f,
                       float(kBarLeft),  float(y2), 0.f, float(kBarRight), float(y2), 0.f};
  FillStyle fill;
  fill.set = 1;
  fill.kind = 0;
  fill.colour = std::uint32_t(colour);
  binder.DrawZVPolygon(board, 4, corners, 1, &fill);
}

// Creates every folder of the path that does not exist yet.
void CreateFolderPath(const CString& folder) {
  // Parents come first, since CreateDirectory makes just the last folder of a path: "C:/a/b" is
  // tried as "C:", "C:/a" and "C:/a/b". The loop runs up to path.size() itself so that a last
  // folder without a separator is made too, and starts at 1 so that a leading separator gives no
  // empty prefix.
  const std::string path = folder.GetString();
  for (std::size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/' || path[i] == '\\')
      if (GetFileAttributes(path.substr(0, i).c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectory(path.substr(0, i).c_str(), nullptr);
}

}  // namespace

// Answers true only when the connector reports the file as written. Without a finished kernel body
// or a binder it gives up before it touches the disk.
bool qmwltCvDoc::ExportViewerFile(CString folder) {
  if (!m_pRunner || !m_pRunner->GetKernelBody() || !m_pViewerBinder) return false;
  CreateFolderPath(folder);
  CString name = GetTitle();
  const CString extension = ".crvprt";
  // The part's extension comes off in any case of letters, so "Bracket.CRVPRT" becomes "Bracket"
  // and the file does not end in two extensions.
  if (name.GetLength() >= extension.GetLength() &&
      name.Right(extension.GetLength()).CompareNoCase(extension) == 0)
    name = name.Left(name.GetLength() - extension.GetLength());
  // An unsaved document's title can be any text: in the file's name it names no folder.
  name = FileNameFromText(name);
  CString path = folder;
  // An empty folder gets no separator: "/" in front of the name would point to the root of the
  // drive instead of the current folder.
  if (!path.IsEmpty() && path.Right(1) != "/" && path.Right(1) != "\\") path += "/";
  path += name + ".zvprt";

  // Another program holding the file keeps it from being replaced; the user is told, and the
  // export still tries.
  if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) {
    // Share mode 0 makes the open fail while anyone else has the file open. OPEN_EXISTING neither
    // creates nor empties it, so the old file survives the test.
    HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == DWORD(ERROR_SHARING_VIOLATION)) AfxMessageBox(ToolString(kWltStrViewerFileInUse), MB_OK);
    } else {
      // The handle must be closed before the scene is written, or its exclusive hold would shut
      // out the export itself.
      CloseHandle(file);
    }
  }

  bool written = false;
  // The scene lives just for this call. Every path from here reaches DestroyZVScene, which does
  // nothing when no scene was made.
  m_pViewerBinder->CreateZVScene();
  if (BuildViewerScene()) {
    AddViewerDetails();
    AddViewerLegend();
    // A document of another kind has its scene built and dropped again, and the answer stays
    // false.
    if (GetDocKind() == 0) written = m_pViewerBinder->SerializePlativoFile(path, 0, 0) != 0;
  }
  m_pViewerBinder->DestroyZVScene();
  return written;
}

// Builds configuration, part, body and faces in that order, because each is made from the one
// before it. The filled body is joined to the part last, and that call's answer decides whether
// the details and the legend follow.
bool qmwltCvDoc::BuildViewerScene() {
  qmwltViewerBinder& binder = *m_pViewerBinder;
  if (!binder.GetScene()) return false;
  ZVConfiguration* configuration = binder.CreateZVConfiguration("default");
  ZVPart* part = binder.CreateZVPartFromZVConfiguration("Part1", configuration);
  ZVBody* body = binder.CreateZVBody("Solidbody1");
  const qmtklLibBody* kernel = m_pRunner->GetKernelBody();
  for (int i = 0; i < kernel->GetFaceCount(); ++i) {
    const qmtklLibFace* face = kernel->GetFace(i);
    ZVFace* viewerFace = binder.CreateZVFace(body);
    std::vector<float> positions, normals;
    std::vector<int> indices;
    std::vector<std::uint32_t> colours;
    // Counts within one face: the indices refer to the face's own arrays, so they start at 0 again
    // for the next face.
    int vertexCount = 0;
    for (int j = 0; j < face->GetFacetCount(); ++j) {
      const qmtklLibFacet* facet = face->GetFacet(j);
      double normal[3] = {};
      facet->GetNormal(normal);
      qmtklLibVertex* const* corners = facet->GetVertices();
      for (int k = 0; k < 3; ++k) {
        double p[3] = {};
        corners[k]->GetPosition(p);
        positions.insert(positions.end(), {float(p[0]), float(p[1]), float(p[2])});
        // All three corners get the facet's normal. Corners are not shared between facets, so each
        // facet keeps its flat shading and its own colours.
        normals.insert(normals.end(), {float(normal[0]), float(normal[1]), float(normal[2])});
      }
      // Each triangle is its corner count followed by three indices: the first facet gives 3, 0,
      // 1, 2 and the second 3, 3, 4, 5. The index count passed on is therefore four per facet.
      indices.insert(indices.end(), {3, vertexCount, vertexCount + 1, vertexCount + 2});
      vertexCount += 3;
      // The colours the display gave the facet's corners.
      const int* record = static_cast<const int*>(facet->GetUserData());
      // The record must hold three colours, one per corner in the order of GetVertices. A facet
      // without a record is black.
      for (int k = 0; k < 3; ++k) colours.push_back(std::uint32_t(record ? record[k] : 0));
    }
    // Taken only after the last insertion, since a growing vector moves its storage. The binder
    // wants the address of a pointer, hence the named variables.
    float* p = positions.data();
    float* n = normals.data();
    int* index = indices.data();
    std::uint32_t* c = colours.data();
    binder.SetZVFacets(viewerFace, vertexCount, &p, &n, int(indices.size()), &index);
    binder.SetZVVertexColor(viewerFace, int(colours.size()), &c);
  }
  return binder.AddBodyToZVPart(part, body) != 0;
}

void qmwltCvDoc::AddViewerDetails() {
  qmwltViewerBinder& binder = *m_pViewerBinder;
  const qmwltAnalysisParams& params = *GetWltApp()->GetAnalysisParams();
  ZVAnalysis* analysis = binder.CreateZVAnalysis("Details", "Details", "Details");
  ZVBillBoard* board = binder.CreateZVBillBoard(analysis);
  double y = 0.95;
  // Writes one line and moves down, so optional lines leave no gap. A thick analysis with several
  // bodies has eight lines, the last at 0.95 - 7 * 0.075 = 0.425.
  const auto line = [&](int label, const CString& value) {
    DrawText(binder, board, ToolString(label) + " : " + value, 0.99, y, FW_BOLD);
    y -= 0.075;
  };
  const bool thick = params.AnalysisType == 1;
  const auto yesNo = [](int flag) { return ToolString(flag ? kWltStrYes : kWltStrNo); };
  line(kWltStrAnalysisTypeLabel, ToolString(thick ? kWltStrThickAnalysis : kWltStrThinAnalysis));
  line(kWltStrTargetLabel, FormatLength(params.TargetThickness));
  if (thick) {
    line(kWltStrLimitLabel, FormatLength(params.ThickRegionLimit));
    line(kWltStrCornersLabel, yesNo(params.CornersZeroThickness));
  }
  line(kWltStrFullRangeLabel, yesNo(params.FullColorRange));
  // The host gives bodies no name the tool could read: a blank stands for it.
  if (GetSolidBodyCount() >= 2) line(kWltStrBodyLabel, " ");
  CString faces;
  if (params.SelectedFaceCount > 0)
    faces.Format("%d %s", params.SelectedFaceCount, ToolString(kWltStrFacesUnit).GetString());
  else
    faces = ToolString(kWltStrAllFaces);
  line(kWltStrFacesLabel, faces);
  // 40 and 60 are the values ResolutionOfLevel gives for levels 1 and 2; any other value counts as
  // high.
  const int resolution = params.Resolution == 40   ? kWltStrResolutionLow
                         : params.Resolution == 60 ? kWltStrResolutionMedium
                                                   : kWltStrResolutionHigh;
  line(kWltStrResolutionLabel, ToolString(resolution));
}

void qmwltCvDoc::AddViewerLegend() {
  qmwltViewerBinder& binder = *m_pViewerBinder;
  const qmwltAnalysisParams& params = *GetWltApp()->GetAnalysisParams();
  const bool thick = params.AnalysisType == 1;
  const int extreme = thick ? params.ThickRegionThicknessColor : params.MinimumThicknessColor;
  ZVAnalysis* analysis = binder.CreateZVAnalysis("ColorBand", "ColorBand", "ColorBand");
  ZVBillBoard* board = binder.CreateZVBillBoard(analysis);

  DrawText(binder, board, ToolString(kWltStrLegendTitle), -0.65, 0.38, FW_BOLD);
  DrawSwatch(binder, board, 0.27, 0.35, params.TargetThicknessColor);

  // An empty list or an empty first label leaves out the whole bar. This also keeps the division
  // by the number of labels below from meeting zero.
  const bool labelled = !m_legendLabels.empty() && !m_legendLabels.front().IsEmpty();
  if (labelled) {
    CString caption = ToolString(kWltStrColorBarLabel);
    // Trimmed first, because a blank after the colon would hide it from the test.
    caption.TrimRight();
    if (caption.Right(1) == ":") caption = caption.Left(caption.GetLength() - 1);
    DrawText(binder, board, caption, -0.65, 0.2, FW_NORMAL);

    // The scale in kernel millimetres, as the display colours the facets.
    double minimum = 0.0, maximum = 0.0;
    m_pRunner->GetRange(minimum, maximum);
    // Times 1000 puts the parameter on the runner's scale. With target 0.002, limit 0.005 and a
    // maximum of 8, a thick scale runs from 2 to 5; a thin one runs from the minimum up to 2.
    const double target = 1000.0 * params.TargetThickness;
    const double low = thick ? target : minimum;
    const double high = thick ? std::min(maximum, 1000.0 * params.ThickRegionLimit) : target;
    qmtklColorMap map;
    double r1, g1, b1, r2, g2, b2;
    ColorChannels(params.TargetThicknessColor, r1, g1, b1);
    ColorChannels(extreme, r2, g2, b2);
    if (params.FullColorRange) {
      map.mode = 0;
      map.SetHslParameters(0, 135, 255, 100.0);
    } else {
      map.mode = 1;
      map.SetRgbEnds(r1, g1, b1, r2, g2, b2);
    }
    // The target is the low end of a thick scale but the high end of a thin one, so the thin scale
    // runs the other way.
    map.reverse = thick ? 0 : 1;
    map.SetRange(low, high);

    for (int i = 0; i < kBarSteps; ++i) {
      // i stays below kBarSteps, so the value starts at low and stops one step short of high: from
      // 2 to 5 the steps are 0.04 and the last value is 4.96.
      double value = low + (high - low) * i / kBarSteps;
      if (params.DiscreteColorBand) value = SnapToBand(low, high, value);
      double r = 0, g = 0, b = 0;
      map.GetColor(value, r, g, b);
      PenStyle pen;
      pen.flags = 1;
      pen.colour = ToColorRef(r, g, b);
      binder.SetZVBillBoardPen(board, &pen);
      for (int j = 0; j < kLinesPerStep; ++j) {
        const double offset = (i * kLinesPerStep + j) * kLineGap;
        // Thick starts with the target at the top and goes down; thin starts with the minimum at
        // the bottom and ends at -0.58 + 0.749 = 0.169. Either way the target's end is at the top,
        // under its swatch.
        const double y = thick ? kBarTop - offset : kBarBottom + offset;
        const double from[3] = {kBarRight, y, 0.0}, to[3] = {kBarLeft, y, 0.0};
        binder.DrawZVLine(board, from, to);
      }
    }
    // The frame needs its own pen, or it would take the colour of the last step.
    PenStyle frame;
    frame.flags = 4;
    frame.width = 1.0;
    binder.SetZVBillBoardPen(board, &frame);
    // Five points for four corners: the first is repeated to close the line.
    float outline[15] = {float(kBarRight), float(kBarBottom), 0.f, float(kBarLeft),  float(kBarBottom), 0.f,
                         float(kBarLeft),  float(kBarTop),    0.f, float(kBarRight), float(kBarTop),    0.f,
                         float(kBarRight), float(kBarBottom), 0.f};
    binder.DrawZVPolyline(board, 5, outline);

    // The labels share the bar's height evenly from the top. With five labels the step is 0.15 and
    // the first sits at 0.17 - 0.095 = 0.075. An empty label keeps its place, so the others do not
    // move.
    const double step = (kBarTop - kBarBottom) / double(m_legendLabels.size());
    for (std::size_t k = 0; k < m_legendLabels.size(); ++k)
      if (!m_legendLabels[k].IsEmpty())
        DrawText(binder, board, m_legendLabels[k], -0.78, kBarTop - (step / 2 + 0.02) - double(k) * step, FW_NORMAL);
  }

  if (!params.FullColorRange) {
    // Below the bar when there is one, otherwise directly under the target's swatch, which ends at
    // 0.27.
    const double y = labelled ? -0.64 : 0.22;
    DrawText(binder, board, ToolString(thick ? kWltStrThickExtremeLabel : kWltStrThinExtremeLabel), -0.65, y,
             FW_NORMAL);
    DrawSwatch(binder, board, y - 0.02, y - 0.1, extreme);
  }
}
