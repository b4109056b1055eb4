// Property-manager pages of the stand-in host: the page object with its groups and controls,
// and the "user" side that tests and cvhost drive (checking a box, picking an item, closing the
// page), each action reaching the add-in's handler as the real host would report it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/ComBase.h"
#include "platform/com/Dispatch.h"
#include "platform/host/IPropertyManagerPage2.h"

struct IModelDoc2;

namespace halvory::host {

class HostPropertyPage;
class HostPageGroup;

using com::ComPtr;

// The pages of one application that are still alive. The host holds a reference on each page
// while it is shown; otherwise a page lives as long as the add-in holds it, and leaves this
// list when it goes. The application owns the list; pages only point back at it weakly.
class HostPropertyPages {
 public:
  HostPropertyPages() = default;
  HostPropertyPages(const HostPropertyPages&) = delete;
  HostPropertyPages& operator=(const HostPropertyPages&) = delete;
  ~HostPropertyPages();
  const std::vector<HostPropertyPage*>& Pages() const { return m_pages; }
  // The newest live page with this title, or the newest page of all for an empty title.
  HostPropertyPage* Find(const std::string& title = {}) const;
  void Add(HostPropertyPage* page) { m_pages.push_back(page); }
  void Remove(HostPropertyPage* page);
  void Hold(HostPropertyPage* page);
  void Drop(HostPropertyPage* page);

 private:
  std::vector<HostPropertyPage*> m_pages;
  std::vector<ComPtr<HostPropertyPage>> m_shown;
};

// One control of a page. Every kind answers the general interface; only the interface of its
// own kind is answered besides (a label does not answer the check-box interface).
class HostPageControl final
    : public com::ComObject<IPropertyManagerPageControl, IPropertyManagerPageLabel,
                            IPropertyManagerPageCheckbox, IPropertyManagerPageButton,
                            IPropertyManagerPageOption, IPropertyManagerPageTextbox,
                            IPropertyManagerPageListbox, IPropertyManagerPageCombobox,
                            IPropertyManagerPageNumberbox, IPropertyManagerPageSelectionbox,
                            IPropertyManagerPageActiveX, IPropertyManagerPageBitmapButton,
                            IPropertyManagerPageSlider> {
 public:
  HostPageControl(HostPropertyPage* page, HostPageGroup* group, long id, short type,
                  std::string caption, short alignment, long options, std::string tip);
  ~HostPageControl() override;

  // --- state as the user sees it ---
  long Id() const { return m_id; }
  short Type() const { return m_type; }
  HostPageGroup* Group() const { return m_group; }
  const std::string& Caption() const { return m_caption; }
  const std::string& Tip() const { return m_tip; }
  short Alignment() const { return m_alignment; }
  long Options() const { return m_options; }
  bool Visible() const { return m_visible; }
  bool Enabled() const { return m_enabled; }
  short Left() const { return m_left; }
  short Width() const { return m_width; }
  short Top() const { return m_top; }
  short Height() const { return m_height; }
  long Picture() const { return m_picture; }
  const std::vector<std::string>& PictureFiles() const { return m_pictureFiles; }
  long BackgroundColor() const { return m_background; }
  long Style() const { return m_style; }
  short State() const { return m_state; }
  const std::string& Text() const { return m_text; }
  const std::vector<std::string>& Items() const { return m_items; }
  int Selection() const { return m_selection; }
  long Unit() const { return m_unit; }
  double Minimum() const { return m_minimum; }
  double Maximum() const { return m_maximum; }
  double Increment() const { return m_increment; }
  bool Inclusive() const { return m_inclusive; }
  double Value() const { return m_value; }
  long Mark() const { return m_mark; }
  bool SingleEntity() const { return m_single; }
  const std::vector<long>& Filters() const { return m_filters; }
  long SelectionColor() const { return m_selectionColor; }
  bool HasSelectionFocus() const { return m_focus; }
  long MultipleBoxSelect() const { return m_multipleBox; }
  const std::string& ClassId() const { return m_classId; }
  IUnknown* Control() const { return m_control.Get(); }
  const std::vector<long>& Bitmaps() const { return m_bitmaps; }
  long SliderMinimum() const { return m_sliderMin; }
  long SliderMaximum() const { return m_sliderMax; }
  long Position() const { return m_position; }
  long TickFrequency() const { return m_tick; }
  long PageSize() const { return m_pageSize; }
  long LineSize() const { return m_lineSize; }
  // Whether a value lies in the number box's range.
  bool InRange(double value) const;
  // Entities in a selection box (the document's selections with the box's mark).
  long SelectionCount() const;

  // --- for the page's user actions ---
  void SetStateByUser(short state);
  void SetTextByUser(std::string text) { m_text = std::move(text); }
  void SetSelectionByUser(int index) { m_selection = index; }
  void SetValueByUser(double value) { m_value = value; }
  void SetPositionByUser(long position) { m_position = position; }
  void TakeFocus();
  void DropFocus() { m_focus = false; }
  void Detach() { m_page = nullptr; }

  // --- IPropertyManagerPageControl ---
  HRESULT SetVisible(SHORT visible) override;
  HRESULT SetEnabled(SHORT enabled) override;
  HRESULT SetLeft(SHORT left) override;
  HRESULT SetWidth(SHORT width) override;
  HRESULT SetTop(SHORT top) override;
  HRESULT SetTip(BSTR tip) override;
  HRESULT SetPictureLabel(long picture, SHORT* answer) override;
  HRESULT SetPictureLabelFiles(BSTR first, BSTR second, SHORT* answer) override;
  HRESULT SetBackgroundColor(long color) override;
  // --- label, check box, button, option ---
  HRESULT SetCaption(BSTR caption) override;
  HRESULT SetState(SHORT state) override;
  HRESULT GetState(SHORT* state) override;
  HRESULT GetStyle(long* style) override;
  HRESULT SetStyle(long style) override;
  // --- text box ---
  HRESULT SetText(BSTR text) override;
  HRESULT GetText(BSTR* text) override;
  // --- list box, combo box ---
  HRESULT Clear() override;
  HRESULT AddItems(SHORT count, BSTR* items) override;
  HRESULT AddItems(long count, BSTR* items) override;
  HRESULT GetCurrentSelection(SHORT* index) override;
  HRESULT SetCurrentSelection(SHORT index) override;
  HRESULT SetHeight(SHORT height) override;
  HRESULT GetItemText(SHORT index, BSTR* text) override;
  HRESULT SetEditText(BSTR text) override;
  HRESULT DeleteItem(SHORT index, SHORT* status) override;
  // --- number box ---
  HRESULT SetRange(long unit, double maximum, double minimum, double increment,
                   SHORT inclusive) override;
  HRESULT GetValue(double* value) override;
  HRESULT SetValue(double value) override;
  // --- selection box ---
  HRESULT SetMark(long mark) override;
  HRESULT SetSingleEntityOnly(SHORT single) override;
  HRESULT SetSelectionFilters(SHORT count, long* types) override;
  HRESULT SetSelectionColor(SHORT use, long color, SHORT* answer) override;
  HRESULT SetSelectionFocus() override;
  HRESULT HasFocus(SHORT* focus) override;
  HRESULT SetMultipleBoxSelect(long allow) override;
  HRESULT GetItemCount(long* count) override;
  // --- ActiveX holder ---
  HRESULT SetClassID(BSTR classId, BSTR licence) override;
  HRESULT GetControl(IUnknown** control) override;
  HRESULT GetHeight(SHORT* height) override;
  // --- bitmap button ---
  HRESULT SetBitmaps(long up, long down, long focus, long disabled, SHORT* answer) override;
  // --- slider ---
  HRESULT SetRange(long minimum, long maximum, SHORT* answer) override;
  HRESULT GetRange(long* minimum, long* maximum) override;
  HRESULT GetPosition(long* position) override;
  HRESULT SetPosition(long position) override;
  HRESULT GetTickFrequency(long* value) override;
  HRESULT SetTickFrequency(long value) override;
  HRESULT GetPageSize(long* value) override;
  HRESULT SetPageSize(long value) override;
  HRESULT GetLineSize(long* value) override;
  HRESULT SetLineSize(long value) override;
  HRESULT SetStyle(SHORT value) override;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;

 private:
  ComPtr<IModelDoc2> Document() const;
  HRESULT AddItemList(long count, BSTR* items);

  HostPropertyPage* m_page;  // not referenced: the page owns its controls
  HostPageGroup* m_group;
  long m_id;
  short m_type;
  std::string m_caption;
  short m_alignment;
  long m_options;
  std::string m_tip;
  bool m_visible = true;
  bool m_enabled = true;
  short m_left = 0, m_width = 0, m_top = 0, m_height = 0;
  long m_picture = -1;
  std::vector<std::string> m_pictureFiles;
  long m_background = -1;
  long m_style = 0;
  short m_state = 0;
  std::string m_text;
  std::vector<std::string> m_items;
  int m_selection = -1;
  long m_unit = kNumberDouble;
  double m_minimum = -1e300, m_maximum = 1e300, m_increment = 1.0;
  bool m_inclusive = true;
  double m_value = 0.0;
  long m_mark = 0;
  bool m_single = false;
  std::vector<long> m_filters;
  long m_selectionColor = 0;
  bool m_focus = false;
  long m_multipleBox = 0;
  std::string m_classId;
  ComPtr<IUnknown> m_control;
  std::vector<long> m_bitmaps;
  long m_sliderMin = 0, m_sliderMax = 100, m_position = 0;
  long m_tick = 1, m_pageSize = 10, m_lineSize = 1;
};

class HostPageGroup final
    : public com::ComObject<IPropertyManagerPageGroup, IPropertyManagerPageControl> {
 public:
  HostPageGroup(HostPropertyPage* page, long id, std::string caption, long options);
  long Id() const { return m_id; }
  const std::string& Caption() const { return m_caption; }
  long Options() const { return m_options; }
  bool Visible() const { return m_visible; }
  bool Enabled() const { return m_enabled; }
  bool Expanded() const { return m_expanded; }
  bool Checked() const { return m_checked; }
  long BackgroundColor() const { return m_background; }
  const std::string& Tip() const { return m_tip; }
  void SetExpandedByUser(bool expanded) { m_expanded = expanded; }
  void SetCheckedByUser(bool checked) { m_checked = checked; }
  void Detach() { m_page = nullptr; }

  // --- IPropertyManagerPageGroup ---
  HRESULT AddControl(long id, SHORT type, BSTR caption, SHORT alignment, long options, BSTR tip,
                     IPropertyManagerPageControl** control) override;
  HRESULT SetVisible(SHORT visible) override;
  HRESULT SetBackgroundColor(long color) override;
  HRESULT SetExpanded(SHORT expanded) override;
  HRESULT GetExpanded(SHORT* expanded) override;
  HRESULT SetChecked(SHORT checked) override;
  HRESULT GetChecked(SHORT* checked) override;
  // --- IPropertyManagerPageControl ---
  HRESULT SetEnabled(SHORT enabled) override;
  HRESULT SetLeft(SHORT) override { return S_OK; }
  HRESULT SetWidth(SHORT) override { return S_OK; }
  HRESULT SetTop(SHORT) override { return S_OK; }
  HRESULT SetTip(BSTR tip) override;
  HRESULT SetPictureLabel(long picture, SHORT* answer) override;
  HRESULT SetPictureLabelFiles(BSTR first, BSTR second, SHORT* answer) override;

 private:
  HostPropertyPage* m_page;
  long m_id;
  std::string m_caption;
  long m_options;
  std::string m_tip;
  bool m_visible = true;
  bool m_enabled = true;
  bool m_expanded = true;
  bool m_checked = false;
  long m_background = -1;
};

class HostPropertyPage final : public com::ComObject<IPropertyManagerPage2> {
 public:
  HostPropertyPage(std::weak_ptr<HostPropertyPages> list, std::string title, long options,
                   ComPtr<IPropertyManagerPage2Handler3> handler, ComPtr<IModelDoc2> document);
  ~HostPropertyPage() override;

  const std::string& Title() const { return m_title; }
  long Options() const { return m_options; }
  bool Shown() const { return m_shown; }
  bool Closed() const { return m_closed; }
  int ShowCount() const { return m_showCount; }
  IModelDoc2* Document() const { return m_document.Get(); }
  IPropertyManagerPage2Handler3* Handler() const { return m_handler.Get(); }
  HostPageControl* FindControl(long id) const;
  HostPageGroup* FindGroup(long id) const;
  // Controls and groups in the order they were added.
  const std::vector<ComPtr<HostPageControl>>& Controls() const { return m_controls; }
  const std::vector<ComPtr<HostPageGroup>>& Groups() const { return m_groups; }
  // The handler's answer to the last event the page sent.
  HRESULT LastAnswer() const { return m_lastAnswer; }

  // What a user does on the shown page. Each answers false, sending nothing, when the page is
  // not shown, the control is missing, hidden, disabled (or in a hidden or disabled group)
  // or of another kind, or the value is not one the control takes.
  bool UserCheck(long id, bool checked);      // a check box, or the check box of a group title
  bool UserExpand(long groupId, bool expanded);
  bool UserChooseOption(long id);
  bool UserPress(long id);
  bool UserType(long id, const std::string& text);  // a text box, or an editable combo box
  bool UserSetNumber(long id, double value);
  bool UserSelectItem(long id, int index);    // a combo box or a list box
  // Puts an entity of selection type `type` into a selection box: the handler is asked first
  // (OnSubmitSelection), then the entity is selected in the page's document with the box's
  // mark and the handler hears the new count.
  bool UserSelectEntity(long id, IUnknown* entity, long type);
  bool UserSlide(long id, long position);
  // An ActiveX holder's control reports an event of its own to the page.
  bool UserControlEvent(long id);
  // The help button; answers the handled flag the handler set (0 when none).
  SHORT UserHelp();
  bool UserHelpTopic();
  // Closes with a reason: the handler hears OnClose and, unless it kept the page open (reason
  // 1 answered S_FALSE) or the reason is apply, AfterClose. False when the page stayed open.
  bool UserClose(long reason);

  // --- for the page's controls ---
  HRESULT AddControlTo(HostPageGroup* group, long id, SHORT type, BSTR caption, SHORT alignment,
                       long options, BSTR tip, IPropertyManagerPageControl** control);
  void FocusMovedTo(HostPageControl* control);

  // --- IPropertyManagerPage2 ---
  HRESULT Show(long* status) override;
  HRESULT Close(SHORT okay) override;
  HRESULT AddControl(long id, SHORT type, BSTR caption, SHORT alignment, long options, BSTR tip,
                     IPropertyManagerPageControl** control) override;
  HRESULT AddGroupBox(long id, BSTR caption, long options, IPropertyManagerPageGroup** group) override;
  HRESULT SetTitleBitmap(HINSTANCE module, long id, VARIANT_BOOL* ok) override;

  // The picture file of the page's title bitmap (empty: none given).
  const std::string& TitleBitmapFile() const { return m_titleBitmapFile; }

 private:
  bool IdTaken(long id) const;
  // The control when the user can act on it now, of the kind asked (0: any).
  HostPageControl* Actionable(long id, short type = 0) const;
  // Sends one event to the handler, keeping the page and the handler alive for the call.
  template <class F>
  HRESULT Send(F&& call);

  std::weak_ptr<HostPropertyPages> m_list;
  std::string m_title;
  long m_options;
  std::string m_titleBitmapFile;
  ComPtr<IPropertyManagerPage2Handler3> m_handler;
  ComPtr<IModelDoc2> m_document;
  std::vector<ComPtr<HostPageGroup>> m_groups;
  std::vector<ComPtr<HostPageControl>> m_controls;
  bool m_shown = false;
  bool m_closed = false;
  int m_showCount = 0;
  HRESULT m_lastAnswer = S_OK;
};

}  // namespace halvory::host
