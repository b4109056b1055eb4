/*
 * Writes a comparison of two documents as an HTML report, from the name dialog to the finished
 * pages. SaveReportFromDialog creates the shared report writer and repeats the dialog until
 * ValidateReportName accepts the name; WriteComparisonReport then adds the summary, property and
 * view sections, and WriteReport follows once the content is complete. Values pass through
 * FormatPropertyValues, which returns either cell text or a whole table cell ending in a marker.
 * The table builders look for that marker so that a finished cell is not wrapped in a second one.
 */
#include "compare/documents/qmprxReport.h"

#include "compare/documents/modPropertySet.h"
#include "compare/documents/qmprxApp.h"
#include "compare/documents/qmprxComparison.h"
#include "compare/documents/qmprxDoc.h"
#include "compare/documents/qmprxNodes.h"
#include "compare/documents/qmprxReportNameDlg.h"
#include "compare/features/qmsrvCvAPI.h"
#include "compare/features/qmsrvValueText.h"
#include "compare/geometry/qmnvtCvAPI.h"
#include "featuremodel/qmCompareInfo.h"
#include "featuremodel/qmsrvServices.h"
#include "framework/CCvModelDoc.h"
#include "framework/CPathSplitter.h"
#include "framework/CResHandleScope.h"
#include "framework/CSettingsKey.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/UserAgent.h"
#include "ui/ResourceStrings.h"
#include "ui/qmCvJpegUtils.h"
#include "ui/qmRepWriter.h"
#include "ui/qmReportElement.h"

namespace {

// Resource strings of the report.
enum : int {
  kStrSummaryColumns = 145,
  kStrHeading = 389,
  kStrCurrentView = 399,
  kStrToolName = 438,
  kStrDateLabel = 485,
  kStrUserLabel = 486,
  kStrDocument1Label = 487,
  kStrNameLabel = 488,
  kStrDocument2Label = 489,
  kStrReplaceFolder = 497,
  kStrTitleLink = 498,
  kStrViewSection = 500,
  kStrFolderFailed = 502,
  kStrIndexText = 503,
  kStrSummarySection = 1062,
  kStrPropertySection = 1064,
  kStrComparisonHeading = 1065,
  kStrComparisonColumns = 1066,
  kStrFacesRow = 1070,
  kStrVolumesRow = 1071,
  kStrFeaturesRow = 1072,
  kStrGroupColumns = 1073,
  kStrMarkedColumns = 1076,
  kStrSetTotal = 1088,
  kStrGrandTotal = 1089,
  kStrDifferent = 1090,
  kStrFailed = 1092,
  kStrUnchanged = 1093,
  kStrNothingInCommon = 1094,
  kStrNoFaces = 1095,
  kStrDocument1 = 1117,
  kStrDocument2 = 1118,
  kStrNoDifference = 1120,
  kStrBadName = 1129,
  kStrNotRun = 1134,
  kStrConfiguration1Label = 2907,
  kStrConfiguration2Label = 2908,
  kStrReplaceArchive = 2909,
  kStrReplaceBoth = 2910,
  kStrReplaceFolderAttach = 2911,
  kStrNotCompared = 2912,
};

// The writer's section codes.
constexpr int kSectionHighLevel = 1;
constexpr int kSectionSummary = 3;
constexpr int kSectionView = 4;
constexpr int kOptionsLast = 0;

constexpr const char* kNoCell = "<td>&nbsp;</td>\r\n";

CString S(int id) { return LoadResString(id); }

// Puts the text into the markup as it stands, so text taken from a document has to be escaped
// before it gets here.
CString Cell(const CString& text) {
  CString cell;
  cell.Format("<td><a >%s</a></td>\r\n", text.GetString());
  return cell;
}

// The cell of a list's piece: none for a list without pieces or beyond its end; an empty piece
// (a name or qualifier the record lacks) an empty cell of its own row.
CString ListCell(const std::vector<CString>& list, size_t i) {
  if (i >= list.size() || list[i].IsEmpty()) return kNoCell;
  return Cell(list[i]);
}

// A value that FormatPropertyValues made a complete cell: it starts a cell and ends in its
// marker (an escaped outside text can start no tag).
bool IsReadyCell(const CString& piece, CString& cell) {
  // The piece must be longer than the marker, so that something is left once the marker is cut
  // off. The output cell is set only on a match.
  for (const char* marker : {kPrxColourMarker, kPrxBitmapMarker}) {
    const CString m(marker);
    if (piece.GetLength() > m.GetLength() && piece.Left(3) == "<td" && piece.Right(m.GetLength()) == m) {
      cell = piece.Left(piece.GetLength() - m.GetLength());
      return true;
    }
  }
  return false;
}

// An empty list gives the blank cell, while a missing or empty piece of a filled list gives a cell
// with an empty anchor. A finished cell loses its marker and is used unwrapped.
CString MarkedCell(const std::vector<CString>& list, size_t i) {
  if (list.empty()) return kNoCell;
  const CString piece = i < list.size() ? list[i] : CString();
  CString cell;
  if (IsReadyCell(piece, cell)) return cell + "\r\n";
  return Cell(piece);
}

bool SameText(const CString& a, const CString& b) { return a.CompareNoCase(b) == 0; }

CCvModelDoc* Wrapper(qmprxDoc* doc) { return doc ? doc->GetWrapper() : nullptr; }

CString TitleOf(qmprxDoc* doc) {
  CCvModelDoc* wrapper = Wrapper(doc);
  return wrapper ? wrapper->GetTitle() : CString();
}

// The name a document goes by in the report: the path it was copied from, its own path, or its
// title when it has none.
CString DisplayName(CCvModelDoc* doc) {
  if (!doc) return CString();
  if (doc->IsTempCopy()) return doc->GetOriginalPath();
  const CString path = doc->GetPathName();
  return path.IsEmpty() ? doc->GetTitle() : path;
}

// Either side of a pair may be null. The first set is preferred and the second stands in, so a set
// found on one side still gets its name; with neither the name is empty.
CString SetName(modPropertySetDiff* pair) {
  modPropertySet* set = pair ? (pair->m_pSet1 ? pair->m_pSet1 : pair->m_pSet2) : nullptr;
  return set ? GetMessageText(set->GetNameId()) : CString();
}

// Uses the same fallback as SetName; 0 means that the group has neither side.
int GroupId(modPropertyDiff* group) {
  modProperty* g = group ? (group->m_pGroup1 ? group->m_pGroup1 : group->m_pGroup2) : nullptr;
  return g ? g->GetGroupId() : 0;
}

// A header row of the tool's bar-separated cells whose "%s" cells take the two document titles,
// escaped and each in its own cell.
void AddTitledHeaderRow(int format, qmprxComparison* comparison) {
  const CString titles[2] = {EscapeReportText(TitleOf(comparison->GetDocument1())),
                             EscapeReportText(TitleOf(comparison->GetDocument2()))};
  // The cells are split before the titles go in, so a bar inside a document title cannot create an
  // extra column.
  std::vector<CString> cells = SplitReportCells(S(format));
  int next = 0;
  for (CString& cell : cells) {
    // Once next reaches 2 both titles are used up, and a further placeholder cell stays unchanged.
    // In the cells "Item", "%s", "%s" the second takes title 1 and the third title 2.
    if (cell.Find("%s") < 0 || next > 1) continue;
    const int at = cell.Find("%s");
    // The title is spliced in by position, skipping the two characters of the placeholder, so a
    // percent sign in a title is not read as a format.
    cell = cell.Left(at) + titles[next++] + cell.Mid(at + 2);
  }
  AddReportTableRow(cells);
}

// --- Summary ----------------------------------------------------------------------------------

bool IsReportedSet(const CString& name) {
  // Sets are recognised by their displayed name, ignoring case. A set that matches none of the
  // three gets no summary rows and does not count in the grand total.
  return SameText(name, GetMessageText(kPrxSetFile)) || SameText(name, GetMessageText(kPrxSetGeneral)) ||
         SameText(name, GetMessageText(kPrxSetDocument));
}

// Writes one block of rows for a set, with the set's name spanning them, and then the set's total
// row. The three lists grow in step, so one index describes one group in each of them.
void WriteSetSummaryRows(modPropertySetDiff* pair, const CString& label) {
  if (pair->m_groupDiffs.GetSize() == 0) return;
  std::vector<CString> names, differences, counts;
  int sum1 = 0, sum2 = 0, sumDifferences = 0;
  for (modPropertyDiff* group : pair->m_groupDiffs) {
    if (!group) continue;
    const int found = group->m_diffs.GetSize();
    const int count1 = group->m_pGroup1 ? group->m_pGroup1->GetItemCount() : 0;
    const int count2 = group->m_pGroup2 ? group->m_pGroup2->GetItemCount() : 0;
    CString differenceText, countText;
    differenceText.Format(" %d ", found);
    // Equal item counts are shown once: 3 and 3 give " 3 ", while 3 and 5 give both numbers, each
    // behind its document label.
    if (count1 == count2)
      countText.Format(" %d ", count1);
    else
      countText.Format(" %s: %d, %s: %d ", S(kStrDocument1).GetString(), count1, S(kStrDocument2).GetString(), count2);
    names.push_back(GetMessageText(GroupId(group)));
    differences.push_back(differenceText);
    counts.push_back(countText);
    sum1 += count1;
    sum2 += count2;
    sumDifferences += found;
  }
  AppendReportText(BuildRowSpanBlock(label, names, differences, counts));
  CString items, total;
  // The items are summed per document: groups with counts 3 and 3, then 2 and 4, give 5 for
  // document 1 and 7 for document 2.
  items.Format("%s: %d , ", S(kStrDocument1).GetString(), sum1);
  CString second;
  second.Format("%s: %d", S(kStrDocument2).GetString(), sum2);
  items += second;
  total.Format(
      "<tr> <td bgcolor=\"#33ccff\"> <p align=\"center\"><strong>%s</strong> </td> <td bgcolor=\"#33ccff\"> "
      "<strong>%d</strong> </td> <td bgcolor=\"#33ccff\"> <strong>%d</strong> </td> <td bgcolor=\"#33ccff\"> "
      "<strong>%s</strong> </td> </tr>",
      S(kStrSetTotal).GetString(), int(names.size()), sumDifferences, items.GetString());
  AppendReportText(total);
}

void WritePropertySummary(qmprxComparison* comparison) {
  QMFpArray<modPropertySetDiff*>& pairs = comparison->GetPropertyPairs();
  // Without pairs the heading and the table are both left out. With pairs the grand total row is
  // written even when no set is reported.
  if (pairs.GetSize() == 0) return;
  AddReportSubHeading(4, S(kStrPropertySection), false);
  AddReportTableRow(S(kStrSummaryColumns));
  int groups = 0, differences = 0;
  for (modPropertySetDiff* pair : pairs) {
    if (!pair) continue;
    const CString name = SetName(pair);
    if (!IsReportedSet(name)) continue;
    groups += pair->m_groupDiffs.GetSize();
    for (modPropertyDiff* group : pair->m_groupDiffs)
      if (group) differences += group->m_diffs.GetSize();
    WriteSetSummaryRows(pair, name);
  }
  CString total;
  total.Format(
      "<tr> <td bgcolor=\"#ffff00\"> <p align=\"center\"><strong>%s</strong> </td> <td bgcolor=\"#ffff00\"> "
      "<strong>%d</strong> </td> <td bgcolor=\"#ffff00\"> <strong>%d</strong> </td> <td bgcolor=\"#ffff00\"> "
      "&nbsp; </td> </tr>",
      S(kStrGrandTotal).GetString(), groups, differences);
  AppendReportText(total);
  EndReportTable();
}

// Despite its name, unchanged is the text for a status not listed in the switch;
// DiffStatusNoDifference has its own string.
CString StatusText(DiffStatus status, CString unchanged) {
  switch (status) {
    case DiffStatusDone: return S(kStrDifferent);
    case DiffStatusNotRun: return S(kStrNotRun);
    case DiffStatusFailed: return S(kStrFailed);
    case DiffStatusNoFaces: return S(kStrNoFaces);
    case DiffStatusNoDifference: return S(kStrUnchanged);
    case DiffStatusNothingInCommon: return S(kStrNothingInCommon);
    default: return unchanged;
  }
}

void WriteComparisonSummary(qmprxComparison* comparison) {
  // One kind of result is enough for the table. The rows of the other kind then show a status text
  // in place of an outcome.
  if (!comparison->GetFeatureResults() && !comparison->GetGeometryResults()) return;
  const CString faces = StatusText(qmnvtCvAPI::GetFaceDiffStatus(), "&nbsp;");
  CString volumes;
  const DiffStatus volumeStatus = qmnvtCvAPI::GetVolumeDiffStatus();
  // A finished volume comparison still has to be judged by its bodies: one body left over in
  // either direction means different, none in both means no difference.
  if (volumeStatus == DiffStatusDone)
    volumes = S(qmnvtCvAPI::GetNumAmBBodies() + qmnvtCvAPI::GetNumBmABodies() > 0 ? kStrDifferent : kStrNoDifference);
  else
    volumes = StatusText(volumeStatus, S(kStrNotCompared));
  // Stays at "not run" unless there are feature results. With them, one modified or unique feature
  // in either document is enough for different.
  CString features = S(kStrNotRun);
  if (comparison->GetFeatureResults()) {
    const int changed = qmsrvCvAPI::GetDoc2NumModifiedFeats() + qmsrvCvAPI::GetDoc1NumModifiedFeats() +
                        qmsrvCvAPI::GetDoc2NumUniqueFeats() + qmsrvCvAPI::GetDoc1NumUniqueFeats();
    features = S(changed > 0 ? kStrDifferent : kStrNoDifference);
  }
  AddReportSubHeading(2, S(kStrComparisonHeading), false);
  AddReportTableRow(S(kStrComparisonColumns));
  const std::pair<int, const CString*> rows[] = {
      {kStrFacesRow, &faces}, {kStrVolumesRow, &volumes}, {kStrFeaturesRow, &features}};
  for (const auto& [format, text] : rows) {
    CString row;
    // The row string itself is the format, so each of the three must hold exactly one string
    // placeholder, which takes the status text.
    row.Format(S(format).GetString(), text->GetString());
    AddReportLinkedRow(row);
  }
  EndReportTable();
}

// --- Property details ------------------------------------------------------------------------

void WriteGroupTable(qmprxComparison* comparison, modPropertyDiff* group, const CString& title) {
  // Each group gets a table of its own with its own header row, unlike the marked set, where the
  // groups share one table.
  AddReportSubHeading(4, title, false);
  AddTitledHeaderRow(kStrGroupColumns, comparison);
  for (qmCompareInfo* record : group->m_diffs) {
    if (!record) continue;
    // The filler stands in for an empty qualifier and is not escaped, since escaping would show
    // its entity as plain text.
    const CString qualifier = record->qualifier.IsEmpty() ? CString("&nbsp;\r\n") : EscapeReportText(record->qualifier);
    CString value1 = record->GetValueText(0), value2 = record->GetValueText(1);
    FormatPropertyValues(*record, value1, value2);
    AddReportLinkedRow(std::vector<CString>{EscapeReportText(record->name) + " ", value1 + " ", value2 + " ",
                                            qualifier + " "});
  }
  EndReportTable();
}

void WriteSetDetails(qmprxComparison* comparison, int key) {
  // The key is a message id. Pairs are matched by the text it loads, and the loop goes on after a
  // match, so a second pair of that name would be written as well.
  const CString wanted = GetMessageText(key);
  for (modPropertySetDiff* pair : comparison->GetPropertyPairs()) {
    // A set without differing groups is skipped before its heading is added, so no empty chapter
    // appears.
    if (!pair || pair->m_groupDiffs.GetSize() == 0) continue;
    const CString name = SetName(pair);
    if (!SameText(name, wanted)) continue;
    AddReportHeading(name, true);
    for (modPropertyDiff* group : pair->m_groupDiffs)
      if (group) WriteGroupTable(comparison, group, GetMessageText(GroupId(group)));
  }
}

// Collects the group's records column by column for BuildMarkedRowSpanBlock. The values keep their
// markers here, because MarkedCell needs them to recognise finished cells and removes them itself.
void WriteMarkedGroupRows(modPropertyDiff* group, const CString& label) {
  if (group->m_diffs.GetSize() == 0) return;
  std::vector<CString> names, values1, values2, qualifiers;
  for (qmCompareInfo* record : group->m_diffs) {
    if (!record) continue;
    CString value1 = record->GetValueText(0), value2 = record->GetValueText(1);
    FormatPropertyValues(*record, value1, value2);
    names.push_back(EscapeReportText(record->name));
    values1.push_back(value1);
    values2.push_back(value2);
    qualifiers.push_back(EscapeReportText(record->qualifier));
  }
  // The array may hold null records only, so its size above does not yet prove that there are
  // rows.
  if (names.empty()) return;
  AppendReportText(BuildMarkedRowSpanBlock(label, names, values1, values2, qualifiers));
}

void WriteMarkedSetDetails(qmprxComparison* comparison) {
  const CString wanted = GetMessageText(kPrxSetDocument);
  for (modPropertySetDiff* pair : comparison->GetPropertyPairs()) {
    if (!pair || pair->m_groupDiffs.GetSize() == 0) continue;
    const CString name = SetName(pair);
    if (!SameText(name, wanted)) continue;
    AddReportHeading(name, true);
    AddReportSubHeading(5, CString(), false);
    // One header serves the whole set. The group blocks added below belong to the same table, so
    // EndReportTable comes after the loop.
    AddTitledHeaderRow(kStrMarkedColumns, comparison);
    for (modPropertyDiff* group : pair->m_groupDiffs)
      if (group) WriteMarkedGroupRows(group, GetMessageText(GroupId(group)));
    EndReportTable();
  }
}

// --- Views ------------------------------------------------------------------------------------

CString SaveViewImage(CCvModelDoc* doc, const CString& name) {
  if (!doc) return CString();
  // The document is activated and redrawn before its picture is taken. The earlier active document
  // is not restored here, so the last one saved stays in front.
  if (g_pPRXApp) g_pPRXApp->ActivateDoc(doc);
  doc->RedrawGraphics();
  CString path;
  // Only a result of 1 counts as saved; any other gives an empty path, which WriteViewImages takes
  // as no picture.
  return qmCvJpegUtils::SaveModelImage(path, name, doc->GetModelDoc()) == 1 ? path : CString();
}

void WriteViewImages(qmprxComparison* comparison) {
  const CString caption1 = EscapeReportText(TitleOf(comparison->GetDocument1())) + " (" + S(kStrDocument1) + ")";
  const CString caption2 = EscapeReportText(TitleOf(comparison->GetDocument2())) + " (" + S(kStrDocument2) + ")";
  const CString image1 = SaveViewImage(Wrapper(comparison->GetDocument1()), "Current1");
  const CString image2 = SaveViewImage(Wrapper(comparison->GetDocument2()), "Current2");
  // The pictures are shown as a pair, so if one of them could not be saved neither is added.
  if (!image1.IsEmpty() && !image2.IsEmpty()) AddReportImages(S(kStrCurrentView), image1, image2, caption1, caption2);
}

// The image cell of a picture value of document 1 (refBMP_) or 2 (modBMP_); the bitmap file is
// written when the picture table knows the value and its resource loads.
CString PictureCell(int value, bool first) {
  const int id = value < 0 ? -1 : PrxPictureOf(value);
  CString fileName;
  // The prefix keeps the two documents' files apart when both use the same bitmap: id 120 gives
  // refBMP_120.bmp and modBMP_120.bmp. Records that share a picture on the same side share the
  // file.
  fileName.Format(first ? "refBMP_%d.bmp" : "modBMP_%d.bmp", id);
  CString path = CPathSplitter::JoinFolder(GetReportImageFolder(), fileName);
  if (id >= 0) {
    CBitmap bitmap;
    if (bitmap.LoadBitmap(UINT(id))) qmCvJpegUtils::WriteBitmapFile(bitmap, path);
  }
  // The page reaches the picture through a relative jpeg folder while the file goes to
  // GetReportImageFolder, so both must name the same folder.
  return "<td align=middle><IMG align=center src=\"jpeg//" + fileName + "\">&nbsp;</td>" + kPrxBitmapMarker;
}

CString ColourCell(COLORREF colour) {
  CString cell;
  // A COLORREF holds red in its lowest byte, whereas HTML writes red first, so the bytes are taken
  // from the bottom up: 0x00FF8000 becomes #0080FF.
  cell.Format("<td bgcolor = \"#%02X%02X%02X\"> &nbsp;</td>", unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
              unsigned((colour >> 16) & 0xFF));
  // The marker lets IsReadyCell tell this cell from ordinary text; without it MarkedCell would
  // wrap it in another cell.
  return cell + kPrxColourMarker;
}

}  // namespace

// ---- Pieces ------------------------------------------------------------------------------------

CString BuildRowSpanBlock(const CString& label, const std::vector<CString>& a, const std::vector<CString>& b,
                          const std::vector<CString>& c) {
  // The first list sets the number of rows. Without entries there is no block, which also avoids a
  // row span of 0.
  if (a.empty()) return CString();
  auto cell = [](const std::vector<CString>& list, size_t i) {
    // A shorter list is filled up with blank cells, so the columns to its right keep their places.
    return list.empty() || i >= list.size() ? CString(kNoCell) : Cell(list[i]);
  };
  CString html = "<tr>\r\n";
  CString head;
  head.Format("<td rowspan=\"%d\"><p align=\"center\"><strong>%s</strong></td>\r\n", int(a.size()), label.GetString());
  html += head + cell(a, 0) + cell(b, 0) + cell(c, 0);
  // The label cell stands in the first row only. Three entries give a span of 3 and two further
  // rows without a label; the first row is then ended implicitly by the start of the next, as HTML
  // allows.
  if (a.size() == 1) html += "</tr>\r\n";
  for (size_t i = 1; i < a.size(); ++i) html += "<tr> \r\n" + cell(a, i) + cell(b, i) + cell(c, i) + "</tr> \r\n";
  return html;
}

// Uses the row layout of BuildRowSpanBlock with four columns. Names and qualifiers are wrapped as
// text, while the two value columns may also hold finished cells from FormatPropertyValues. The
// names set the number of rows.
CString BuildMarkedRowSpanBlock(const CString& label, const std::vector<CString>& names,
                                const std::vector<CString>& values1, const std::vector<CString>& values2,
                                const std::vector<CString>& qualifiers) {
  if (names.empty()) return CString();
  CString html = "<tr>\r\n";
  CString head;
  head.Format("<td rowspan=\"%d\"><p align=\"center\"><strong>%s</strong></td>\r\n", int(names.size()),
              label.GetString());
  html += head + ListCell(names, 0) + MarkedCell(values1, 0) + MarkedCell(values2, 0) + ListCell(qualifiers, 0);
  if (names.size() == 1) html += "</tr>\r\n";
  for (size_t i = 1; i < names.size(); ++i)
    html += "<tr> \r\n" + ListCell(names, i) + MarkedCell(values1, i) + MarkedCell(values2, i) +
            ListCell(qualifiers, i) + "</tr> \r\n";
  return html;
}

// Takes the record's own texts in value1 and value2 and replaces them by what the report shows.
// Kinds 7 and 8 can become whole cells with a marker; the other kinds stay cell contents that the
// caller still has to wrap. Kind 2 goes through the default branch and so shows the record's own
// texts.
void FormatPropertyValues(qmCompareInfo& record, CString& value1, CString& value2) {
  CResHandleScope resources;
  CString texts[2] = {value1, value2};
  switch (record.kind) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
      PrxRecordValueTexts(record, texts);
      break;
    case 7: {
      COLORREF colours[2];
      // Without readable colours no cell can be built, so the record's own texts are shown,
      // escaped.
      if (qmsrvRecordColours(record, colours)) {
        texts[0] = ColourCell(colours[0]);
        texts[1] = ColourCell(colours[1]);
      } else {
        texts[0] = EscapeReportText(texts[0]);
        texts[1] = EscapeReportText(texts[1]);
      }
      break;
    }
    case 8: {
      // The start value of -1 means no picture, so PictureCell skips the table lookup if the call
      // below fills nothing in.
      COLORREF values[2] = {COLORREF(-1), COLORREF(-1)};
      qmsrvRecordColours(record, values);
      texts[0] = PictureCell(int(values[0]), true);
      texts[1] = PictureCell(int(values[1]), false);
      break;
    }
    case 9:
    case 10:
      // A false result leaves the texts untouched, so they are still the record's own and need
      // escaping here.
      if (!PrxRecordPositionTexts(record, texts)) {
        texts[0] = EscapeReportText(texts[0]);
        texts[1] = EscapeReportText(texts[1]);
      }
      break;
    default:
      // An empty value appears as a dash, so the reader can tell a missing value from a cell left
      // blank.
      for (CString& text : texts) text = text.IsEmpty() ? CString("-") : EscapeReportText(text);
      break;
  }
  value1 = texts[0];
  value2 = texts[1];
}

// Adds the content in page order: title, summary, property details, views. The report writer must
// exist and its folders must have been created, because picture files are written while the cells
// are being built. The caller finishes with WriteReport.
void WriteComparisonReport(qmprxComparison* comparison, const CString& reportName) {
  if (!comparison) return;
  CResHandleScope resources;
  CCvModelDoc* doc1 = Wrapper(comparison->GetDocument1());
  CCvModelDoc* doc2 = Wrapper(comparison->GetDocument2());
  // Labels and values alternate in this call, so the order of the arguments matters. A document
  // without a wrapper gives an empty name and configuration.
  SetReportTitle(S(kStrHeading), g_pPRXApp ? g_pPRXApp->GetCurrentLanguage() : CString(), S(kStrNameLabel), reportName,
                 S(kStrDocument1Label), DisplayName(doc1), S(kStrConfiguration1Label),
                 doc1 ? doc1->GetActiveConfigurationName() : CString(), S(kStrDateLabel), S(kStrUserLabel),
                 S(kStrTitleLink), S(kStrIndexText), S(kStrDocument2Label), DisplayName(doc2),
                 S(kStrConfiguration2Label), doc2 ? doc2->GetActiveConfigurationName() : CString());
  BeginReportSection(kSectionSummary, S(kStrSummarySection));
  WritePropertySummary(comparison);
  WriteComparisonSummary(comparison);
  // The geometry part comes as ready HTML and is added only if that comparison has results.
  if (comparison->GetGeometryResults())
    AppendReportText(qmnvtCvAPI::ModelCheckHTMLReport(TitleOf(comparison->GetDocument1()),
                                                      TitleOf(comparison->GetDocument2()), true));
  BeginReportSection(kSectionHighLevel, S(kStrPropertySection));
  WriteSetDetails(comparison, kPrxSetFile);
  WriteSetDetails(comparison, kPrxSetGeneral);
  WriteMarkedSetDetails(comparison);
  BeginReportSection(kSectionView, S(kStrViewSection));
  WriteViewImages(comparison);
}

// ---- The report-name dialog's road ----------------------------------------------------------------

bool ValidateReportName(qmprxComparison* comparison, int attach, const CString& reportFolderName, bool nameOnly) {
  CResHandleScope resources;
  if (!IsValidFileName(reportFolderName)) {
    AfxMessageBox(S(kStrBadName), MB_OK);
    return false;
  }
  // Points the writer at the report's folder; a result of 1 means the folder is new. The questions
  // below depend on it, so it has to run before them.
  const bool newFolder = InitReportLocation(HalvoryCommonSettingsPath(), reportFolderName) == 1;
  bool attached = false;
  if (attach && comparison) {
    const CString archive = reportFolderName + ".hvr";
    // One document that already holds the archive is enough to ask, since attaching later goes to
    // both.
    for (qmprxDoc* doc : {comparison->GetDocument1(), comparison->GetDocument2()})
      if (CCvModelDoc* wrapper = Wrapper(doc); wrapper && wrapper->HasAttachment(archive)) attached = true;
  }
  const auto ask = [](int message) { return AfxMessageBox(S(message), MB_YESNO) == IDYES; };
  // The question names just what would be replaced: the archive for a new folder, both for an
  // existing folder with an archive, otherwise the folder. With nameOnly the last question is
  // dropped, but those about an archive remain.
  if (newFolder) {
    if (attached && !ask(kStrReplaceArchive)) return false;
  } else if (attached) {
    if (!ask(kStrReplaceBoth)) return false;
  } else if (!nameOnly && !ask(attach ? kStrReplaceFolderAttach : kStrReplaceFolder)) {
    return false;
  }
  // A caller that wants just the name gets no folders on disk.
  if (nameOnly) return true;
  return CreateReportFolders(S(kStrFolderFailed));
}

// Returns false when the user cancels or a document is missing. The name and the two options are
// set only once a name was accepted, but folderAndName is set at each attempt and may have changed
// even after a cancel.
bool SaveReportFromDialog(qmprxComparison*& comparison, bool nameOnly, CString& name, CString& folderAndName,
                          int& attach, int& show) {
  if (!comparison) return false;
  CResHandleScope resources;
  CCvModelDoc* doc1 = Wrapper(comparison->GetDocument1());
  CCvModelDoc* doc2 = Wrapper(comparison->GetDocument2());
  // Both wrappers are used without further checks below, so the test comes before the dialog and
  // the writer are created.
  if (!doc1 || !doc2) return false;
  // The archive is offered only when neither document is a temporary copy.
  const int attachOffered = !doc1->IsTempCopy() && !doc2->IsTempCopy() ? 1 : 0;
  qmprxReportNameDlg dialog(attachOffered);
  // Must come before the loop, because ValidateReportName sets up the report location. The cancel
  // and nameOnly exits delete the writer again.
  CreateReportWriter(HalvoryCommonSettingsPath(), S(kStrToolName));
  CString reportFolderName, fullPath;
  for (;;) {
    if (dialog.DoModal() != IDOK) {
      DeleteReportWriter();
      return false;
    }
    reportFolderName = dialog.GetReportName() + " - " + S(kStrToolName);
    folderAndName = dialog.GetReportPath();
    fullPath = folderAndName + " - " + S(kStrToolName);
    // A rejected name or a "no" to replacing brings the same dialog back, so the user can choose
    // another name or cancel.
    if (ValidateReportName(comparison, dialog.GetSecondOption(), reportFolderName, nameOnly)) break;
  }
  name = dialog.GetReportName();
  attach = dialog.GetSecondOption();
  show = dialog.GetFirstOption();
  if (nameOnly) {
    DeleteReportWriter();
    return true;
  }
  comparison->m_nReportOption = attach;
  WriteComparisonReport(comparison, reportFolderName);
  WriteReport(kOptionsLast);
  // Attaching follows WriteReport, so that the archive is made from a finished folder. Both
  // documents receive it.
  if (attach == 1) {
    doc1->AttachFolderArchive(fullPath);
    doc2->AttachFolderArchive(fullPath);
  }
  if (show == 1) ShowReport();
  return true;
}
