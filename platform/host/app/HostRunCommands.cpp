// The application's balloon tip and its run-command call. The tip is kept as shown (one at a
// time) and every show and hide is recorded; command 620 saves the active document, asking the
// user agent (platform/mfc) for a file when the document was never saved.
#include <filesystem>

#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/UserAgent.h"

namespace halvory::host {

namespace {

// Each request here answers S_OK even when its work did not succeed: how a command went is told by
// the `ok` flag and by the record kept in m_runCommands. Only command 620 does real work; -1 and
// other numbers are noted as done, and 620 without an active document is noted as not saved. The
// tip shown and the list of balloon events are kept together, so that a hide can name the tip it
// took away. No method calls another; they share only the application's state.
constexpr long kCommandNothing = -1;
constexpr long kCommandSave = 620;

// The extension keeps its leading dot; the filter is label and pattern, divided by bars and closed
// by two. Both point at string literals, so a copy never dangles.
struct SaveFormat {
  const char* extension;
  const char* filter;
};

SaveFormat SaveFormatOf(DocumentType type) {
  switch (type) {
    case kDocAssembly: return {".crvasm", "Assemblies (*.crvasm)|*.crvasm||"};
    case kDocDrawing: return {".crvdrw", "Drawings (*.crvdrw)|*.crvdrw||"};
    default: return {".crvprt", "Parts (*.crvprt)|*.crvprt||"};
  }
}

}  // namespace

HRESULT HostApplication::ShowBubbleTooltipAt2(long x, long y, long anchor, BSTR title, BSTR text, long icon,
                                              BSTR pictureFile, BSTR linkText, long linkCommand,
                                              long linkArgument, BSTR hideKey, long options) {
  HOST_REQUEST("ICorvane::ShowBubbleTooltipAt2");
  BalloonTip tip;
  tip.x = x;
  tip.y = y;
  tip.anchor = anchor;
  tip.title = Str(title);
  tip.text = Str(text);
  tip.icon = icon;
  tip.pictureFile = Str(pictureFile);
  tip.linkText = Str(linkText);
  tip.linkCommand = linkCommand;
  tip.linkArgument = linkArgument;
  tip.hideKey = Str(hideKey);
  tip.options = options;
  // Copied before the next line moves the tip away; in the other order the shown tip would be left
  // with emptied strings.
  m_shownBalloon = tip;
  m_balloonEvents.push_back({true, std::move(tip)});
  return S_OK;
}

HRESULT HostApplication::HideBubbleTooltip() {
  HOST_REQUEST("ICorvane::HideBubbleTooltip");
  // Recorded before the reset, so that the event still carries the tip being hidden. A hide with
  // no tip shown is recorded too, with none in it.
  m_balloonEvents.push_back({false, m_shownBalloon});
  m_shownBalloon.reset();
  return S_OK;
}

HRESULT HostApplication::RunCommand(long command, BSTR title, VARIANT_BOOL* ok) {
  HOST_REQUEST("ICorvane::RunCommand");
  if (!ok) return E_POINTER;
  // An injected answer returns here, before a record is made, so such a command leaves no trace in
  // m_runCommands.
  HOST_ANSWER(ok);
  RunCommandRecord record;
  record.command = command;
  record.title = Str(title);
  if (command == kCommandNothing) {
    record.ok = true;
    record.outcome = "nothing to run";
  } else if (command != kCommandSave) {
    record.ok = true;
    record.outcome = "recorded";
  } else if (!m_active) {
    record.outcome = "not saved: no active document";
  } else {
    ComPtr<HostDocument> doc(m_active);
    std::string target;
    if (doc->Path().empty()) {
      const SaveFormat kind = SaveFormatOf(doc->Model().type);
      platform::FileDialogRequest request;
      request.open = false;
      request.title = record.title.empty() ? "Save As" : record.title;
      // Skips the dot: ".crvprt" is passed as "crvprt".
      request.defaultExtension = kind.extension + 1;
      request.fileName = std::filesystem::path(doc->Title()).replace_extension(kind.extension).string();
      request.filter = kind.filter;
      request.initialFolder = m_workingDirectory;
      request.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
      std::optional<std::string> chosen = platform::CurrentUserAgent().ChooseFile(request);
      if (!chosen || chosen->empty()) {
        record.outcome = "not saved: the user cancelled the save-as chooser";
      } else {
        target = *chosen;
        // A name typed as "Gear" becomes "Gear.crvprt" for a part; a name that has an extension
        // stays as chosen.
        if (std::filesystem::path(target).extension().empty()) target += kind.extension;
      }
    }
    // Still empty unless the chooser was cancelled. The target is empty when the document already
    // has a path.
    if (record.outcome.empty()) {
      FileResult r = doc->SaveTo(target);
      record.ok = r.ok;
      record.outcome = r.ok ? "saved " + doc->Path() : "not saved: " + r.message;
    }
  }
  *ok = record.ok ? VARIANT_TRUE : VARIANT_FALSE;
  m_runCommands.push_back(std::move(record));
  return S_OK;
}

}  // namespace halvory::host
