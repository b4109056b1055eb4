// Property-manager pages of the stand-in host: the page the host creates for an add-in, its
// group boxes and controls, and the handler interface through which the host reports what the
// user does on the page. The add-in implements the handler; the host keeps one reference on
// it from the creation of the page until the page object goes away.
//
// Conventions of these interfaces (see docs/host.md, "Property-manager pages"):
// - flags and check states are 16-bit: 1 on, 0 off (a check box may also be 2, undecided);
// - a control's id is the number the add-in gave it; events name the control by it;
// - texts are BSTRs; arrays pass as a count and a C array;
// - close reasons: 0 unknown, 1 OK, 2 cancel, 3 apply (the page stays), 4 closed by the host,
//   5 the page's document closed, 6 the user pressed Escape.
#pragma once

#include "platform/com/ComBase.h"
#include "platform/win/WinTypes.h"

namespace halvory::host {

// Host control types (the `type` of AddControl).
enum PageControlType : short {
  kPageLabel = 1,
  kPageCheckbox = 2,
  kPageButton = 3,
  kPageOption = 4,
  kPageTextbox = 5,
  kPageListbox = 6,
  kPageCombobox = 7,
  kPageNumberbox = 8,
  kPageSelectionbox = 9,
  kPageActiveX = 10,
  kPageBitmapButton = 11,
  kPageWindowFromHandle = 12,
  kPageSlider = 13,
};

// Close reasons of IPropertyManagerPage2Handler3::OnClose.
enum PageCloseReason : long {
  kPageCloseUnknown = 0,
  kPageCloseOkay = 1,
  kPageCloseCancel = 2,
  kPageCloseApply = 3,
  kPageCloseByHost = 4,
  kPageCloseParentClosed = 5,
  kPageCloseEscape = 6,
};

// Number-box unit kinds (SetRange).
enum NumberUnit : long {
  kNumberInteger = 1,
  kNumberDouble = 2,
  kNumberLength = 3,
  kNumberAngle = 4,
};

// User preferences of the spin steps (ICorvane::GetUserPreferenceDoubleValue), in metres and
// radians.
enum SpinPreference : long {
  kPrefLengthIncrement = 4,
  kPrefLengthIncrementInch = 5,
  kPrefAngleIncrement = 6,
};

}  // namespace halvory::host

struct IPropertyManagerPageControl;
struct IPropertyManagerPageGroup;

// What the host tells the add-in about its page. Every method answers S_OK when the add-in
// took the event; OnClose answers S_FALSE to keep the page open (close reason 1 only).
struct IPropertyManagerPage2Handler3 : IUnknown {
  HALVORY_IID("{B149338A-54D5-4E46-9FD0-ED95C9FCB85C}")
  virtual HRESULT OnClose(long reason) = 0;                                           // 1
  virtual HRESULT AfterClose() = 0;                                                   // 2
  // The help button; the add-in sets *handled to 1 when it showed help.
  virtual HRESULT OnHelp(SHORT* handled) = 0;                                         // 3
  virtual HRESULT OnGroupExpand(long id, SHORT expanded) = 0;                         // 4
  virtual HRESULT OnGroupCheck(long id, SHORT checked) = 0;                           // 5
  virtual HRESULT OnCheckboxCheck(long id, SHORT checked) = 0;                        // 6
  virtual HRESULT OnOptionCheck(long id) = 0;                                         // 7
  virtual HRESULT OnButtonPress(long id) = 0;                                         // 8
  virtual HRESULT OnTextboxChanged(long id, BSTR text) = 0;                           // 9
  virtual HRESULT OnNumberboxChanged(long id, double value) = 0;                      // 10
  virtual HRESULT OnComboboxSelectionChanged(long id, long item) = 0;                 // 11
  virtual HRESULT OnListboxSelectionChanged(long id, long item) = 0;                  // 12
  // A control reports an event of its own (the control of an ActiveX holder).
  virtual HRESULT OnControlEvent(long id) = 0;                                        // 13
  virtual HRESULT OnSelectionboxListChanged(long id, long count) = 0;                 // 14
  virtual HRESULT OnTabClicked(long id) = 0;                                          // 15
  virtual HRESULT OnSelectionboxFocusChanged(long id) = 0;                            // 16
  virtual HRESULT OnComboboxEditChanged(long id, BSTR text) = 0;                      // 17
  // Asked before an entity goes into a selection box; S_OK lets it in.
  virtual HRESULT OnSubmitSelection(long id, SHORT type, IUnknown* selection) = 0;    // 18
  // The page was shown (its page object is passed).
  virtual HRESULT AfterActivation(IUnknown* page) = 0;                                // 19
  virtual HRESULT OnUndo(IUnknown* page) = 0;                                         // 20
  virtual HRESULT OnRedo(IUnknown* page) = 0;                                         // 21
  virtual HRESULT OnSelectionboxCalloutCreated(long id, IUnknown* callout, long n) = 0;  // 22
  virtual HRESULT OnSelectionboxCalloutDestroyed(long id, IUnknown* callout) = 0;     // 23
  virtual HRESULT OnSliderPositionChanged(long id, double value) = 0;                 // 24
  // The user asked for the page's help topic (F1 on the page).
  virtual HRESULT OnHelpTopic() = 0;                                                  // 25
  virtual HRESULT OnListboxRightClick(long id, SHORT item) = 0;                       // 26
  virtual HRESULT OnNumberboxTrackingCompleted(long id, SHORT done) = 0;              // 27
};

// The page. AddControl/AddGroupBox answer one reference on the new control or group.
struct IPropertyManagerPage2 : IUnknown {
  HALVORY_IID("{6A1E2C1D-3F8B-4E0A-9C55-2B7D41A0C3E1}")
  // *status 0 when shown.
  virtual HRESULT Show(long* status) = 0;
  // Closes the page as OK (-1) or cancel (0): the handler hears OnClose, then AfterClose.
  virtual HRESULT Close(SHORT okay) = 0;
  virtual HRESULT AddControl(long id, SHORT type, BSTR caption, SHORT alignment, long options,
                             BSTR tip, IPropertyManagerPageControl** control) = 0;
  virtual HRESULT AddGroupBox(long id, BSTR caption, long options,
                              IPropertyManagerPageGroup** group) = 0;
  // The page's title bitmap: bitmap `id` of the resource module `module`. *ok is false (and
  // the page keeps its bitmap) when the module has no such bitmap.
  virtual HRESULT SetTitleBitmap(HINSTANCE module, long id, VARIANT_BOOL* ok) = 0;
};

// What every control answers, groups included.
struct IPropertyManagerPageControl : IUnknown {
  HALVORY_IID("{CED9CAF4-16FA-11D5-AF24-00C04F603FAF}")
  virtual HRESULT SetVisible(SHORT visible) = 0;
  virtual HRESULT SetEnabled(SHORT enabled) = 0;
  virtual HRESULT SetLeft(SHORT left) = 0;
  virtual HRESULT SetWidth(SHORT width) = 0;
  virtual HRESULT SetTop(SHORT top) = 0;
  virtual HRESULT SetTip(BSTR tip) = 0;
  // One of the host's numbered pictures beside the control; *answer 1 when shown.
  virtual HRESULT SetPictureLabel(long picture, SHORT* answer) = 0;
  // A picture made from two image files (both must exist); *answer 1 when shown.
  virtual HRESULT SetPictureLabelFiles(BSTR first, BSTR second, SHORT* answer) = 0;
  // Colour in COLORREF layout (red in the low byte).
  virtual HRESULT SetBackgroundColor(long color) = 0;
};

struct IPropertyManagerPageGroup : IUnknown {
  HALVORY_IID("{1D0F6C7A-8B2E-4C43-A1E9-5F3C28D7B6A4}")
  virtual HRESULT AddControl(long id, SHORT type, BSTR caption, SHORT alignment, long options,
                             BSTR tip, IPropertyManagerPageControl** control) = 0;
  virtual HRESULT SetVisible(SHORT visible) = 0;
  virtual HRESULT SetBackgroundColor(long color) = 0;
  virtual HRESULT SetExpanded(SHORT expanded) = 0;
  virtual HRESULT GetExpanded(SHORT* expanded) = 0;
  // The check box in the group's title (options bit 8 gives the group one).
  virtual HRESULT SetChecked(SHORT checked) = 0;
  virtual HRESULT GetChecked(SHORT* checked) = 0;
};

struct IPropertyManagerPageLabel : IUnknown {
  HALVORY_IID("{EBBD7B58-170D-11D5-AF24-00C04F603FAF}")
  virtual HRESULT SetCaption(BSTR caption) = 0;
};

struct IPropertyManagerPageCheckbox : IUnknown {
  HALVORY_IID("{EBBD7B5A-170D-11D5-AF24-00C04F603FAF}")
  virtual HRESULT SetCaption(BSTR caption) = 0;
  virtual HRESULT SetState(SHORT state) = 0;
  virtual HRESULT GetState(SHORT* state) = 0;
};

struct IPropertyManagerPageButton : IUnknown {
  HALVORY_IID("{3A66C294-17CE-11D5-AF24-00C04F603FAF}")
  virtual HRESULT SetCaption(BSTR caption) = 0;
};

struct IPropertyManagerPageOption : IUnknown {
  HALVORY_IID("{3A66C296-17CE-11D5-AF24-00C04F603FAF}")
  virtual HRESULT SetCaption(BSTR caption) = 0;
  virtual HRESULT SetState(SHORT state) = 0;
  virtual HRESULT GetState(SHORT* state) = 0;
  // Style 1 starts a new group of option buttons; checking one clears the others of its group.
  virtual HRESULT GetStyle(long* style) = 0;
  virtual HRESULT SetStyle(long style) = 0;
};

struct IPropertyManagerPageTextbox : IUnknown {
  HALVORY_IID("{EB18A468-1800-11D5-AF24-00C04F603FAF}")
  virtual HRESULT SetText(BSTR text) = 0;
  // The current text into *text (the caller frees it).
  virtual HRESULT GetText(BSTR* text) = 0;
  // Style bit 1: read-only (the user cannot type).
  virtual HRESULT SetStyle(long style) = 0;
};

struct IPropertyManagerPageListbox : IUnknown {
  HALVORY_IID("{CDB49982-1A18-11D5-AF24-00C04F603FAF}")
  virtual HRESULT Clear() = 0;
  virtual HRESULT AddItems(SHORT count, BSTR* items) = 0;
  // -1 when nothing is selected.
  virtual HRESULT GetCurrentSelection(SHORT* index) = 0;
  // -1 clears the selection; an index past the items fails.
  virtual HRESULT SetCurrentSelection(SHORT index) = 0;
  virtual HRESULT SetHeight(SHORT height) = 0;
  // The text of item `index` into *text (the caller frees it); an index past the items fails.
  virtual HRESULT GetItemText(SHORT index, BSTR* text) = 0;
  // Style bit 1: sorted.
  virtual HRESULT SetStyle(long style) = 0;
};

struct IPropertyManagerPageCombobox : IUnknown {
  HALVORY_IID("{0BD2BA62-18C5-11D5-AF24-00C04F603FAF}")
  virtual HRESULT AddItems(long count, BSTR* items) = 0;
  virtual HRESULT SetCurrentSelection(SHORT index) = 0;
  virtual HRESULT GetCurrentSelection(SHORT* index) = 0;
  // Item `index` (-1: the edit text) into *text; an index past the items fails.
  virtual HRESULT GetItemText(SHORT index, BSTR* text) = 0;
  virtual HRESULT SetEditText(BSTR text) = 0;
  // *status 0 when the item was deleted, 1 when there is no such item.
  virtual HRESULT DeleteItem(SHORT index, SHORT* status) = 0;
  // Style bit 1: the user may type; bit 2: the list is sorted.
  virtual HRESULT SetStyle(long style) = 0;
};

struct IPropertyManagerPageNumberbox : IUnknown {
  HALVORY_IID("{96567554-1EDA-11D5-AF25-00C04F603FAF}")
  // Unit kind (NumberUnit), the two bounds (either order), the spin step (> 0) and whether
  // the bounds themselves are allowed (1) or not (0).
  virtual HRESULT SetRange(long unit, double maximum, double minimum, double increment,
                           SHORT inclusive) = 0;
  virtual HRESULT GetValue(double* value) = 0;
  // A value outside the range fails and changes nothing.
  virtual HRESULT SetValue(double value) = 0;
};

struct IPropertyManagerPageSelectionbox : IUnknown {
  HALVORY_IID("{96567556-1EDA-11D5-AF25-00C04F603FAF}")
  virtual HRESULT SetHeight(SHORT height) = 0;
  // The mark given to the entities the user puts into this box.
  virtual HRESULT SetMark(long mark) = 0;
  virtual HRESULT SetSingleEntityOnly(SHORT single) = 0;
  // Selection types (halvory::host::SelectType) the box takes; an empty list takes any.
  virtual HRESULT SetSelectionFilters(SHORT count, long* types) = 0;
  // *answer 1 when the colour was set.
  virtual HRESULT SetSelectionColor(SHORT use, long color, SHORT* answer) = 0;
  virtual HRESULT SetSelectionFocus() = 0;
  virtual HRESULT HasFocus(SHORT* focus) = 0;
  virtual HRESULT SetMultipleBoxSelect(long allow) = 0;
  // Entities in the box: the document's selections that carry the box's mark.
  virtual HRESULT GetItemCount(long* count) = 0;
};

struct IPropertyManagerPageActiveX : IUnknown {
  HALVORY_IID("{FF956369-AE71-4643-AFA8-83D7548F758A}")
  // Creates the control of a registered class (a ProgID or "{CLSID}"); the second text is a
  // licence key (unused). Fails when the class cannot be created.
  virtual HRESULT SetClassID(BSTR classId, BSTR licence) = 0;
  // The control (one reference), null before SetClassID.
  virtual HRESULT GetControl(IUnknown** control) = 0;
  virtual HRESULT SetHeight(SHORT height) = 0;
  virtual HRESULT GetHeight(SHORT* height) = 0;
};

struct IPropertyManagerPageBitmapButton : IUnknown {
  HALVORY_IID("{E508CE7D-0439-4C3D-A61F-A7C9ECDC78BD}")
  // Four bitmap numbers (up, down, focus, disabled); *answer -1 when taken.
  virtual HRESULT SetBitmaps(long up, long down, long focus, long disabled, SHORT* answer) = 0;
};

struct IPropertyManagerPageSlider : IUnknown {
  HALVORY_IID("{CF38209E-52DC-414C-81BD-EBAC6C10692D}")
  // *answer 1 when the range was taken (minimum below maximum).
  virtual HRESULT SetRange(long minimum, long maximum, SHORT* answer) = 0;
  virtual HRESULT GetRange(long* minimum, long* maximum) = 0;
  virtual HRESULT GetPosition(long* position) = 0;
  virtual HRESULT SetPosition(long position) = 0;
  virtual HRESULT GetTickFrequency(long* value) = 0;
  virtual HRESULT SetTickFrequency(long value) = 0;
  virtual HRESULT GetPageSize(long* value) = 0;
  virtual HRESULT SetPageSize(long value) = 0;
  virtual HRESULT GetLineSize(long* value) = 0;
  virtual HRESULT SetLineSize(long value) = 0;
  virtual HRESULT GetStyle(long* value) = 0;
  virtual HRESULT SetStyle(SHORT value) = 0;
};
