#include "platform/host/app/HostPropertyManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/com/ClassRegistry.h"
#include "platform/host/ISelectionMgr.h"
#include "platform/host/app/HostObjects.h"
#include "platform/host/app/HostRequest.h"
#include "platform/lang/ResourceLibrary.h"

namespace halvory::host {
namespace {


bool IsKnownType(short type) { return type >= kPageLabel && type <= kPageSlider; }

// The kind interface each control type answers besides the general one.
bool AnswersKind(short type, REFIID riid) {
  switch (type) {
    case kPageLabel: return riid == IID_OF(IPropertyManagerPageLabel);
    case kPageCheckbox: return riid == IID_OF(IPropertyManagerPageCheckbox);
    case kPageButton: return riid == IID_OF(IPropertyManagerPageButton);
    case kPageOption: return riid == IID_OF(IPropertyManagerPageOption);
    case kPageTextbox: return riid == IID_OF(IPropertyManagerPageTextbox);
    case kPageListbox: return riid == IID_OF(IPropertyManagerPageListbox);
    case kPageCombobox: return riid == IID_OF(IPropertyManagerPageCombobox);
    case kPageNumberbox: return riid == IID_OF(IPropertyManagerPageNumberbox);
    case kPageSelectionbox: return riid == IID_OF(IPropertyManagerPageSelectionbox);
    case kPageActiveX: return riid == IID_OF(IPropertyManagerPageActiveX);
    case kPageBitmapButton: return riid == IID_OF(IPropertyManagerPageBitmapButton);
    case kPageSlider: return riid == IID_OF(IPropertyManagerPageSlider);
    default: return false;
  }
}

const IID* const kKindIids[] = {
    &IID_OF(IPropertyManagerPageLabel),     &IID_OF(IPropertyManagerPageCheckbox),
    &IID_OF(IPropertyManagerPageButton),    &IID_OF(IPropertyManagerPageOption),
    &IID_OF(IPropertyManagerPageTextbox),   &IID_OF(IPropertyManagerPageListbox),
    &IID_OF(IPropertyManagerPageCombobox),  &IID_OF(IPropertyManagerPageNumberbox),
    &IID_OF(IPropertyManagerPageSelectionbox), &IID_OF(IPropertyManagerPageActiveX),
    &IID_OF(IPropertyManagerPageBitmapButton), &IID_OF(IPropertyManagerPageSlider)};

bool IsKindIid(REFIID riid) {
  for (const IID* iid : kKindIids)
    if (*iid == riid) return true;
  return false;
}

HRESULT TakePictureFiles(BSTR first, BSTR second, std::vector<std::string>& files, SHORT* answer) {
  std::error_code ec;
  for (BSTR b : {first, second})
    if (Str(b).empty() || !std::filesystem::is_regular_file(Str(b), ec)) return E_INVALIDARG;
  files = {Str(first), Str(second)};
  if (answer) *answer = 1;
  return S_OK;
}

}  // namespace

// ---- The list of pages ---------------------------------------------------------------------

HostPropertyPage* HostPropertyPages::Find(const std::string& title) const {
  for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it)
    if (title.empty() || (*it)->Title() == title) return *it;
  return nullptr;
}

void HostPropertyPages::Remove(HostPropertyPage* page) {
  m_pages.erase(std::remove(m_pages.begin(), m_pages.end(), page), m_pages.end());
}

HostPropertyPages::~HostPropertyPages() {
  // Pages still shown when the application goes are let go; each may be the last reference.
  std::vector<ComPtr<HostPropertyPage>> shown;
  shown.swap(m_shown);
  shown.clear();
}

void HostPropertyPages::Hold(HostPropertyPage* page) {
  for (const auto& p : m_shown)
    if (p.Get() == page) return;
  m_shown.emplace_back(page);
}

void HostPropertyPages::Drop(HostPropertyPage* page) {
  auto it = std::find_if(m_shown.begin(), m_shown.end(), [page](const auto& p) { return p.Get() == page; });
  if (it == m_shown.end()) return;
  ComPtr<HostPropertyPage> last = std::move(*it);
  m_shown.erase(it);
}

// ---- Controls ------------------------------------------------------------------------------

HostPageControl::HostPageControl(HostPropertyPage* page, HostPageGroup* group, long id, short type,
                                 std::string caption, short alignment, long options, std::string tip)
    : m_page(page),
      m_group(group),
      m_id(id),
      m_type(type),
      m_caption(std::move(caption)),
      m_alignment(alignment),
      m_options(options),
      m_tip(std::move(tip)) {}

HostPageControl::~HostPageControl() = default;

HRESULT HostPageControl::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsKindIid(riid) && !AnswersKind(m_type, riid)) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  return ComObject::QueryInterface(riid, ppv);
}

ComPtr<IModelDoc2> HostPageControl::Document() const {
  return m_page ? ComPtr<IModelDoc2>(m_page->Document()) : ComPtr<IModelDoc2>();
}

bool HostPageControl::InRange(double value) const {
  if (!std::isfinite(value)) return false;
  if (m_inclusive) return value >= m_minimum && value <= m_maximum;
  return value > m_minimum && value < m_maximum;
}

long HostPageControl::SelectionCount() const {
  ComPtr<IModelDoc2> doc = Document();
  ComPtr<ISelectionMgr> manager;
  if (!doc || FAILED(doc->GetSelectionManager(manager.Put())) || !manager) return 0;
  long count = 0;
  if (FAILED(manager->GetSelectedObjectCount2(m_mark, &count))) return 0;
  return count;
}

void HostPageControl::SetStateByUser(short state) {
  m_state = state;
  // Checking an option button clears the others of its group: the option buttons of the same
  // group box from the nearest one with style 1 up to the next one with style 1.
  if (m_type != kPageOption || state != 1 || !m_page) return;
  std::vector<HostPageControl*> options;
  for (const auto& c : m_page->Controls())
    if (c->m_type == kPageOption && c->m_group == m_group) options.push_back(c.Get());
  size_t self = size_t(std::find(options.begin(), options.end(), this) - options.begin());
  if (self == options.size()) return;
  size_t first = self;
  while (first > 0 && !(options[first]->m_style & 1)) --first;
  size_t end = self + 1;
  while (end < options.size() && !(options[end]->m_style & 1)) ++end;
  for (size_t i = first; i < end; ++i)
    if (i != self) options[i]->m_state = 0;
}

void HostPageControl::TakeFocus() {
  if (m_page) m_page->FocusMovedTo(this);
  m_focus = true;
}

HRESULT HostPageControl::SetVisible(SHORT visible) {
  HOST_REQUEST("IPropertyManagerPageControl::SetVisible");
  m_visible = visible != 0;
  return S_OK;
}
HRESULT HostPageControl::SetEnabled(SHORT enabled) {
  HOST_REQUEST("IPropertyManagerPageControl::SetEnabled");
  m_enabled = enabled != 0;
  return S_OK;
}
HRESULT HostPageControl::SetLeft(SHORT left) {
  HOST_REQUEST("IPropertyManagerPageControl::SetLeft");
  m_left = left;
  return S_OK;
}
HRESULT HostPageControl::SetWidth(SHORT width) {
  HOST_REQUEST("IPropertyManagerPageControl::SetWidth");
  m_width = width;
  return S_OK;
}
HRESULT HostPageControl::SetTop(SHORT top) {
  HOST_REQUEST("IPropertyManagerPageControl::SetTop");
  m_top = top;
  return S_OK;
}
HRESULT HostPageControl::SetTip(BSTR tip) {
  HOST_REQUEST("IPropertyManagerPageControl::SetTip");
  m_tip = Str(tip);
  return S_OK;
}
HRESULT HostPageControl::SetPictureLabel(long picture, SHORT* answer) {
  HOST_REQUEST("IPropertyManagerPageControl::SetPictureLabel");
  HOST_ANSWER(answer);
  if (picture < 0) return E_INVALIDARG;
  m_picture = picture;
  if (answer) *answer = 1;
  return S_OK;
}
HRESULT HostPageControl::SetPictureLabelFiles(BSTR first, BSTR second, SHORT* answer) {
  HOST_REQUEST("IPropertyManagerPageControl::SetPictureLabelFiles");
  HOST_ANSWER(answer);
  return TakePictureFiles(first, second, m_pictureFiles, answer);
}
HRESULT HostPageControl::SetBackgroundColor(long color) {
  HOST_REQUEST("IPropertyManagerPageControl::SetBackgroundColor");
  m_background = color;
  return S_OK;
}

HRESULT HostPageControl::SetCaption(BSTR caption) {
  HOST_REQUEST("IPropertyManagerPageControl::SetCaption");
  m_caption = Str(caption);
  return S_OK;
}
HRESULT HostPageControl::SetState(SHORT state) {
  HOST_REQUEST("IPropertyManagerPageControl::SetState");
  if (state < 0 || state > (m_type == kPageCheckbox ? 2 : 1)) return E_INVALIDARG;
  SetStateByUser(state);
  return S_OK;
}
HRESULT HostPageControl::GetState(SHORT* state) {
  HOST_REQUEST("IPropertyManagerPageControl::GetState");
  if (!state) return E_POINTER;
  HOST_ANSWER(state);
  *state = m_state;
  return S_OK;
}
HRESULT HostPageControl::GetStyle(long* style) {
  HOST_REQUEST("IPropertyManagerPageControl::GetStyle");
  if (!style) return E_POINTER;
  HOST_ANSWER(style);
  *style = m_style;
  return S_OK;
}
HRESULT HostPageControl::SetStyle(long style) {
  HOST_REQUEST("IPropertyManagerPageControl::SetStyle");
  m_style = style;
  return S_OK;
}
HRESULT HostPageControl::SetText(BSTR text) {
  HOST_REQUEST("IPropertyManagerPageControl::SetText");
  m_text = Str(text);
  return S_OK;
}
HRESULT HostPageControl::GetText(BSTR* text) {
  HOST_REQUEST("IPropertyManagerPageControl::GetText");
  if (!text) return E_POINTER;
  *text = SysAllocStringFrom(m_text);
  return S_OK;
}

HRESULT HostPageControl::Clear() {
  HOST_REQUEST("IPropertyManagerPageControl::Clear");
  m_items.clear();
  m_selection = -1;
  return S_OK;
}
HRESULT HostPageControl::AddItemList(long count, BSTR* items) {
  if (count < 0 || (count > 0 && !items)) return E_INVALIDARG;
  // A combo box keeps no empty entry: an empty text is what its edit field shows anyway.
  for (long i = 0; i < count; ++i)
    if (m_type != kPageCombobox || SysStringLen(items[i]) > 0) m_items.push_back(Str(items[i]));
  // A sorted list keeps its items in order; the selection follows its item.
  if (m_style & (m_type == kPageCombobox ? 2 : 1)) {
    std::string selected = m_selection >= 0 ? m_items[size_t(m_selection)] : std::string();
    std::stable_sort(m_items.begin(), m_items.end());
    if (m_selection >= 0)
      m_selection = int(std::find(m_items.begin(), m_items.end(), selected) - m_items.begin());
  }
  return S_OK;
}
HRESULT HostPageControl::AddItems(SHORT count, BSTR* items) {
  HOST_REQUEST("IPropertyManagerPageListbox::AddItems");
  return AddItemList(count, items);
}
HRESULT HostPageControl::AddItems(long count, BSTR* items) {
  HOST_REQUEST("IPropertyManagerPageCombobox::AddItems");
  return AddItemList(count, items);
}
HRESULT HostPageControl::GetCurrentSelection(SHORT* index) {
  HOST_REQUEST("IPropertyManagerPageControl::GetCurrentSelection");
  if (!index) return E_POINTER;
  HOST_ANSWER(index);
  *index = SHORT(m_selection);
  return S_OK;
}
HRESULT HostPageControl::SetCurrentSelection(SHORT index) {
  HOST_REQUEST("IPropertyManagerPageControl::SetCurrentSelection");
  if (index < -1 || index >= SHORT(m_items.size())) return E_INVALIDARG;
  m_selection = index;
  if (m_type == kPageCombobox) m_text = index >= 0 ? m_items[size_t(index)] : std::string();
  return S_OK;
}
HRESULT HostPageControl::SetHeight(SHORT height) {
  HOST_REQUEST("IPropertyManagerPageControl::SetHeight");
  if (height < 0) return E_INVALIDARG;
  m_height = height;
  return S_OK;
}
HRESULT HostPageControl::GetItemText(SHORT index, BSTR* text) {
  HOST_REQUEST("IPropertyManagerPageControl::GetItemText");
  if (!text) return E_POINTER;
  if (index == -1 && m_type == kPageCombobox) {
    *text = SysAllocStringFrom(m_text);
    return S_OK;
  }
  if (index < 0 || index >= SHORT(m_items.size())) return E_INVALIDARG;
  *text = SysAllocStringFrom(m_items[size_t(index)]);
  return S_OK;
}
HRESULT HostPageControl::SetEditText(BSTR text) {
  HOST_REQUEST("IPropertyManagerPageCombobox::SetEditText");
  m_text = Str(text);
  return S_OK;
}
HRESULT HostPageControl::DeleteItem(SHORT index, SHORT* status) {
  HOST_REQUEST("IPropertyManagerPageCombobox::DeleteItem");
  HOST_ANSWER(status);
  if (index < 0 || index >= SHORT(m_items.size())) {
    if (status) *status = 1;
    return S_OK;
  }
  m_items.erase(m_items.begin() + index);
  if (m_selection == index) m_selection = -1;
  else if (m_selection > index) --m_selection;
  if (status) *status = 0;
  return S_OK;
}

HRESULT HostPageControl::SetRange(long unit, double maximum, double minimum, double increment,
                                  SHORT inclusive) {
  HOST_REQUEST("IPropertyManagerPageNumberbox::SetRange");
  if (unit < kNumberInteger || unit > kNumberAngle || !std::isfinite(maximum) ||
      !std::isfinite(minimum) || !(increment > 0) || !std::isfinite(increment))
    return E_INVALIDARG;
  m_unit = unit;
  m_minimum = std::min(minimum, maximum);
  m_maximum = std::max(minimum, maximum);
  m_increment = increment;
  m_inclusive = inclusive != 0;
  if (!InRange(m_value)) m_value = std::clamp(m_value, m_minimum, m_maximum);
  return S_OK;
}
HRESULT HostPageControl::GetValue(double* value) {
  HOST_REQUEST("IPropertyManagerPageNumberbox::GetValue");
  if (!value) return E_POINTER;
  HOST_ANSWER(value);
  *value = m_value;
  return S_OK;
}
HRESULT HostPageControl::SetValue(double value) {
  HOST_REQUEST("IPropertyManagerPageNumberbox::SetValue");
  if (!InRange(value)) return E_INVALIDARG;
  m_value = m_unit == kNumberInteger ? std::round(value) : value;
  return S_OK;
}

HRESULT HostPageControl::SetMark(long mark) {
  HOST_REQUEST("IPropertyManagerPageSelectionbox::SetMark");
  m_mark = mark;
  return S_OK;
}
HRESULT HostPageControl::SetSingleEntityOnly(SHORT single) {
  HOST_REQUEST("IPropertyManagerPageSelectionbox::SetSingleEntityOnly");
  m_single = single != 0;
  return S_OK;
}
HRESULT HostPageControl::SetSelectionFilters(SHORT count, long* types) {
  HOST_REQUEST("IPropertyManagerPageSelectionbox::SetSelectionFilters");
  if (count < 0 || (count > 0 && !types)) return E_INVALIDARG;
  m_filters.assign(types, types + count);
  return S_OK;
}
HRESULT HostPageControl::SetSelectionColor(SHORT use, long color, SHORT* answer) {
  HOST_REQUEST("IPropertyManagerPageSelectionbox::SetSelectionColor");
  HOST_ANSWER(answer);
  m_selectionColor = use ? color : 0;
  if (answer) *answer = 1;
  return S_OK;
}
HRESULT HostPageControl::SetSelectionFocus() {
  HOST_REQUEST("IPropertyManagerPageSelectionbox::SetSelectionFocus");
  TakeFocus();
  return S_OK;
}
HRESULT HostPageControl::HasFocus(SHORT* focus) {
  HOST_REQUEST("IPropertyManagerPageSelectionbox::HasFocus");
  if (!focus) return E_POINTER;
  HOST_ANSWER(focus);
  *focus = m_focus ? 1 : 0;
  return S_OK;
}
HRESULT HostPageControl::SetMultipleBoxSelect(long allow) {
  HOST_REQUEST("IPropertyManagerPageSelectionbox::SetMultipleBoxSelect");
  m_multipleBox = allow;
  return S_OK;
}
HRESULT HostPageControl::GetItemCount(long* count) {
  HOST_REQUEST("IPropertyManagerPageSelectionbox::GetItemCount");
  if (!count) return E_POINTER;
  HOST_ANSWER(count);
  *count = SelectionCount();
  return S_OK;
}

HRESULT HostPageControl::SetClassID(BSTR classId, BSTR) {
  HOST_REQUEST("IPropertyManagerPageActiveX::SetClassID");
  CLSID clsid{};
  std::string text = Str(classId);
  if (FAILED(CLSIDFromString(text.c_str(), &clsid))) return CO_E_CLASSSTRING;
  ComPtr<IUnknown> control;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_OF(IUnknown),
                                reinterpret_cast<void**>(control.Put()));
  if (FAILED(hr)) return hr;
  m_classId = text;
  m_control = std::move(control);
  return S_OK;
}
HRESULT HostPageControl::GetControl(IUnknown** control) {
  HOST_REQUEST("IPropertyManagerPageActiveX::GetControl");
  if (!control) return E_POINTER;
  *control = m_control.Get();
  if (*control) (*control)->AddRef();
  return *control ? S_OK : S_FALSE;
}
HRESULT HostPageControl::GetHeight(SHORT* height) {
  HOST_REQUEST("IPropertyManagerPageActiveX::GetHeight");
  if (!height) return E_POINTER;
  HOST_ANSWER(height);
  *height = m_height;
  return S_OK;
}

HRESULT HostPageControl::SetBitmaps(long up, long down, long focus, long disabled, SHORT* answer) {
  HOST_REQUEST("IPropertyManagerPageBitmapButton::SetBitmaps");
  HOST_ANSWER(answer);
  m_bitmaps = {up, down, focus, disabled};
  if (answer) *answer = -1;
  return S_OK;
}

HRESULT HostPageControl::SetRange(long minimum, long maximum, SHORT* answer) {
  HOST_REQUEST("IPropertyManagerPageSlider::SetRange");
  HOST_ANSWER(answer);
  if (minimum >= maximum) {
    if (answer) *answer = 0;
    return S_OK;
  }
  m_sliderMin = minimum;
  m_sliderMax = maximum;
  m_position = std::clamp(m_position, minimum, maximum);
  if (answer) *answer = 1;
  return S_OK;
}
HRESULT HostPageControl::GetRange(long* minimum, long* maximum) {
  HOST_REQUEST("IPropertyManagerPageSlider::GetRange");
  if (minimum) *minimum = m_sliderMin;
  if (maximum) *maximum = m_sliderMax;
  return S_OK;
}
HRESULT HostPageControl::GetPosition(long* position) {
  HOST_REQUEST("IPropertyManagerPageSlider::GetPosition");
  if (!position) return E_POINTER;
  HOST_ANSWER(position);
  *position = m_position;
  return S_OK;
}
HRESULT HostPageControl::SetPosition(long position) {
  HOST_REQUEST("IPropertyManagerPageSlider::SetPosition");
  m_position = std::clamp(position, m_sliderMin, m_sliderMax);
  return S_OK;
}
HRESULT HostPageControl::GetTickFrequency(long* value) {
  if (!value) return E_POINTER;
  *value = m_tick;
  return S_OK;
}
HRESULT HostPageControl::SetTickFrequency(long value) {
  m_tick = value;
  return S_OK;
}
HRESULT HostPageControl::GetPageSize(long* value) {
  if (!value) return E_POINTER;
  *value = m_pageSize;
  return S_OK;
}
HRESULT HostPageControl::SetPageSize(long value) {
  m_pageSize = value;
  return S_OK;
}
HRESULT HostPageControl::GetLineSize(long* value) {
  if (!value) return E_POINTER;
  *value = m_lineSize;
  return S_OK;
}
HRESULT HostPageControl::SetLineSize(long value) {
  m_lineSize = value;
  return S_OK;
}
HRESULT HostPageControl::SetStyle(SHORT value) {
  HOST_REQUEST("IPropertyManagerPageSlider::SetStyle");
  m_style = value;
  return S_OK;
}

// ---- Groups --------------------------------------------------------------------------------

HostPageGroup::HostPageGroup(HostPropertyPage* page, long id, std::string caption, long options)
    : m_page(page), m_id(id), m_caption(std::move(caption)), m_options(options) {}

HRESULT HostPageGroup::AddControl(long id, SHORT type, BSTR caption, SHORT alignment, long options,
                                  BSTR tip, IPropertyManagerPageControl** control) {
  HOST_REQUEST("IPropertyManagerPageGroup::AddControl");
  if (!m_page) return E_UNEXPECTED;
  return m_page->AddControlTo(this, id, type, caption, alignment, options, tip, control);
}
HRESULT HostPageGroup::SetVisible(SHORT visible) {
  HOST_REQUEST("IPropertyManagerPageGroup::SetVisible");
  m_visible = visible != 0;
  return S_OK;
}
HRESULT HostPageGroup::SetBackgroundColor(long color) {
  HOST_REQUEST("IPropertyManagerPageGroup::SetBackgroundColor");
  m_background = color;
  return S_OK;
}
HRESULT HostPageGroup::SetExpanded(SHORT expanded) {
  HOST_REQUEST("IPropertyManagerPageGroup::SetExpanded");
  m_expanded = expanded != 0;
  return S_OK;
}
HRESULT HostPageGroup::GetExpanded(SHORT* expanded) {
  HOST_REQUEST("IPropertyManagerPageGroup::GetExpanded");
  if (!expanded) return E_POINTER;
  HOST_ANSWER(expanded);
  *expanded = m_expanded ? 1 : 0;
  return S_OK;
}
HRESULT HostPageGroup::SetChecked(SHORT checked) {
  HOST_REQUEST("IPropertyManagerPageGroup::SetChecked");
  m_checked = checked != 0;
  return S_OK;
}
HRESULT HostPageGroup::GetChecked(SHORT* checked) {
  HOST_REQUEST("IPropertyManagerPageGroup::GetChecked");
  if (!checked) return E_POINTER;
  HOST_ANSWER(checked);
  *checked = m_checked ? 1 : 0;
  return S_OK;
}
HRESULT HostPageGroup::SetEnabled(SHORT enabled) {
  HOST_REQUEST("IPropertyManagerPageGroup::SetEnabled");
  m_enabled = enabled != 0;
  return S_OK;
}
HRESULT HostPageGroup::SetTip(BSTR tip) {
  m_tip = Str(tip);
  return S_OK;
}
HRESULT HostPageGroup::SetPictureLabel(long picture, SHORT* answer) {
  if (picture < 0) return E_INVALIDARG;
  if (answer) *answer = 1;
  return S_OK;
}
HRESULT HostPageGroup::SetPictureLabelFiles(BSTR first, BSTR second, SHORT* answer) {
  std::vector<std::string> files;
  return TakePictureFiles(first, second, files, answer);
}

// ---- The page ------------------------------------------------------------------------------

HostPropertyPage::HostPropertyPage(std::weak_ptr<HostPropertyPages> list, std::string title,
                                   long options, ComPtr<IPropertyManagerPage2Handler3> handler,
                                   ComPtr<IModelDoc2> document)
    : m_list(std::move(list)),
      m_title(std::move(title)),
      m_options(options),
      m_handler(std::move(handler)),
      m_document(std::move(document)) {
  if (auto pages = m_list.lock()) pages->Add(this);
}

HostPropertyPage::~HostPropertyPage() {
  if (auto pages = m_list.lock()) pages->Remove(this);
  // Controls handed out may outlive the page; they must not reach back into it.
  for (auto& c : m_controls) c->Detach();
  for (auto& g : m_groups) g->Detach();
  // The handler reference goes last: the add-in may learn from it that the page is gone.
  m_controls.clear();
  m_groups.clear();
  m_handler.Reset();
}

HostPageControl* HostPropertyPage::FindControl(long id) const {
  for (const auto& c : m_controls)
    if (c->Id() == id) return c.Get();
  return nullptr;
}

HostPageGroup* HostPropertyPage::FindGroup(long id) const {
  for (const auto& g : m_groups)
    if (g->Id() == id) return g.Get();
  return nullptr;
}

bool HostPropertyPage::IdTaken(long id) const { return FindControl(id) || FindGroup(id); }

void HostPropertyPage::FocusMovedTo(HostPageControl* control) {
  for (auto& c : m_controls)
    if (c.Get() != control) c->DropFocus();
}

HRESULT HostPropertyPage::AddControlTo(HostPageGroup* group, long id, SHORT type, BSTR caption,
                                       SHORT alignment, long options, BSTR tip,
                                       IPropertyManagerPageControl** control) {
  if (!control) return E_POINTER;
  // Ids name the controls in every event, so two controls may not share one.
  if (!IsKnownType(type) || IdTaken(id)) return E_INVALIDARG;
  auto c = ComPtr<HostPageControl>::Attach(
      new HostPageControl(this, group, id, type, Str(caption), alignment, options, Str(tip)));
  m_controls.push_back(c);
  *control = static_cast<IPropertyManagerPageControl*>(c.Detach());
  return S_OK;
}

HRESULT HostPropertyPage::AddControl(long id, SHORT type, BSTR caption, SHORT alignment,
                                     long options, BSTR tip, IPropertyManagerPageControl** control) {
  HOST_REQUEST("IPropertyManagerPage2::AddControl");
  return AddControlTo(nullptr, id, type, caption, alignment, options, tip, control);
}

HRESULT HostPropertyPage::AddGroupBox(long id, BSTR caption, long options,
                                      IPropertyManagerPageGroup** group) {
  HOST_REQUEST("IPropertyManagerPage2::AddGroupBox");
  if (!group) return E_POINTER;
  // Group boxes may share an id among themselves (events name the first); never a control's.
  if (FindControl(id)) return E_INVALIDARG;
  auto g = ComPtr<HostPageGroup>::Attach(new HostPageGroup(this, id, Str(caption), options));
  m_groups.push_back(g);
  *group = static_cast<IPropertyManagerPageGroup*>(g.Detach());
  return S_OK;
}

HRESULT HostPropertyPage::SetTitleBitmap(HINSTANCE module, long id, VARIANT_BOOL* ok) {
  HOST_REQUEST("IPropertyManagerPage2::SetTitleBitmap");
  std::filesystem::path file;
  std::error_code ignored;
  const bool found = module && id > 0 && platform::FindResourceBitmap(module, UINT(id), file) &&
                     std::filesystem::is_regular_file(file, ignored);
  if (found) m_titleBitmapFile = file.string();
  if (ok) *ok = found ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

template <class F>
HRESULT HostPropertyPage::Send(F&& call) {
  // The add-in may release the page (and with it the host's last reference on the handler)
  // from inside its handler: both stay alive until the call has returned.
  ComPtr<HostPropertyPage> self(this);
  ComPtr<IPropertyManagerPage2Handler3> handler = m_handler;
  m_lastAnswer = handler ? call(handler.Get()) : E_UNEXPECTED;
  return m_lastAnswer;
}

HRESULT HostPropertyPage::Show(long* status) {
  HOST_REQUEST("IPropertyManagerPage2::Show");
  m_shown = true;
  m_closed = false;
  ++m_showCount;
  if (auto pages = m_list.lock()) pages->Hold(this);
  if (status) *status = 0;
  Send([this](IPropertyManagerPage2Handler3* h) {
    return h->AfterActivation(static_cast<IPropertyManagerPage2*>(this));
  });
  return S_OK;
}

HRESULT HostPropertyPage::Close(SHORT okay) {
  HOST_REQUEST("IPropertyManagerPage2::Close");
  if (!m_shown) return S_FALSE;
  UserClose(okay ? kPageCloseOkay : kPageCloseCancel);
  return S_OK;
}

bool HostPropertyPage::UserClose(long reason) {
  if (!m_shown) return false;
  ComPtr<HostPropertyPage> self(this);
  HRESULT answer = Send([reason](IPropertyManagerPage2Handler3* h) { return h->OnClose(reason); });
  if ((reason == kPageCloseOkay && answer == S_FALSE) || reason == kPageCloseApply) return false;
  m_shown = false;
  m_closed = true;
  Send([](IPropertyManagerPage2Handler3* h) { return h->AfterClose(); });
  if (auto pages = m_list.lock()) pages->Drop(this);
  return true;
}

HostPageControl* HostPropertyPage::Actionable(long id, short type) const {
  if (!m_shown) return nullptr;
  HostPageControl* c = FindControl(id);
  if (!c || !c->Visible() || !c->Enabled() || (type && c->Type() != type)) return nullptr;
  if (HostPageGroup* g = c->Group(); g && (!g->Visible() || !g->Enabled() || !g->Expanded()))
    return nullptr;
  return c;
}

bool HostPropertyPage::UserCheck(long id, bool checked) {
  if (!m_shown) return false;
  if (HostPageGroup* g = FindGroup(id)) {
    // Bit 8 of a group's options gives its title a check box.
    if (!(g->Options() & 8) || !g->Visible() || !g->Enabled()) return false;
    g->SetCheckedByUser(checked);
    Send([id, checked](IPropertyManagerPage2Handler3* h) { return h->OnGroupCheck(id, checked ? 1 : 0); });
    return true;
  }
  HostPageControl* c = Actionable(id, kPageCheckbox);
  if (!c) return false;
  c->SetStateByUser(checked ? 1 : 0);
  Send([id, checked](IPropertyManagerPage2Handler3* h) { return h->OnCheckboxCheck(id, checked ? 1 : 0); });
  return true;
}

bool HostPropertyPage::UserExpand(long groupId, bool expanded) {
  HostPageGroup* g = m_shown ? FindGroup(groupId) : nullptr;
  if (!g || !g->Visible()) return false;
  g->SetExpandedByUser(expanded);
  Send([groupId, expanded](IPropertyManagerPage2Handler3* h) {
    return h->OnGroupExpand(groupId, expanded ? 1 : 0);
  });
  return true;
}

bool HostPropertyPage::UserChooseOption(long id) {
  HostPageControl* c = Actionable(id, kPageOption);
  if (!c) return false;
  c->SetStateByUser(1);
  Send([id](IPropertyManagerPage2Handler3* h) { return h->OnOptionCheck(id); });
  return true;
}

bool HostPropertyPage::UserPress(long id) {
  HostPageControl* c = Actionable(id);
  if (!c || (c->Type() != kPageButton && c->Type() != kPageBitmapButton)) return false;
  Send([id](IPropertyManagerPage2Handler3* h) { return h->OnButtonPress(id); });
  return true;
}

bool HostPropertyPage::UserType(long id, const std::string& text) {
  HostPageControl* c = Actionable(id);
  if (!c) return false;
  if (c->Type() == kPageTextbox && !(c->Style() & 1)) {
    c->SetTextByUser(text);
    Send([id, &text](IPropertyManagerPage2Handler3* h) {
      BSTR b = SysAllocStringFrom(text);
      HRESULT hr = h->OnTextboxChanged(id, b);
      SysFreeString(b);
      return hr;
    });
    return true;
  }
  if (c->Type() == kPageCombobox && (c->Style() & 1)) {
    c->SetTextByUser(text);
    Send([id, &text](IPropertyManagerPage2Handler3* h) {
      BSTR b = SysAllocStringFrom(text);
      HRESULT hr = h->OnComboboxEditChanged(id, b);
      SysFreeString(b);
      return hr;
    });
    return true;
  }
  return false;
}

bool HostPropertyPage::UserSetNumber(long id, double value) {
  HostPageControl* c = Actionable(id, kPageNumberbox);
  if (!c || !c->InRange(value)) return false;
  if (c->Unit() == kNumberInteger) value = std::round(value);
  c->SetValueByUser(value);
  Send([id, value](IPropertyManagerPage2Handler3* h) { return h->OnNumberboxChanged(id, value); });
  return true;
}

bool HostPropertyPage::UserSelectItem(long id, int index) {
  HostPageControl* c = Actionable(id);
  if (!c || (c->Type() != kPageCombobox && c->Type() != kPageListbox)) return false;
  if (index < 0 || index >= int(c->Items().size())) return false;
  c->SetSelectionByUser(index);
  if (c->Type() == kPageCombobox) {
    c->SetTextByUser(c->Items()[size_t(index)]);
    Send([id, index](IPropertyManagerPage2Handler3* h) { return h->OnComboboxSelectionChanged(id, index); });
  } else {
    Send([id, index](IPropertyManagerPage2Handler3* h) { return h->OnListboxSelectionChanged(id, index); });
  }
  return true;
}

bool HostPropertyPage::UserSelectEntity(long id, IUnknown* entity, long type) {
  HostPageControl* c = Actionable(id, kPageSelectionbox);
  if (!c || !entity || !m_document) return false;
  const auto& filters = c->Filters();
  if (!filters.empty() && std::find(filters.begin(), filters.end(), type) == filters.end()) return false;
  ComPtr<HostPageControl> keep(c);
  c->TakeFocus();
  HRESULT answer = Send([id, type, entity](IPropertyManagerPage2Handler3* h) {
    return h->OnSubmitSelection(id, SHORT(type), entity);
  });
  if (answer != S_OK || !m_document) return false;
  ComPtr<ISelectionMgr> manager;
  if (FAILED(m_document->GetSelectionManager(manager.Put())) || !manager) return false;
  if (c->SingleEntity()) {
    long total = 0;
    manager->GetSelectedObjectCount2(-1, &total);
    for (long i = total; i >= 1; --i) {
      long mark = -1;
      VARIANT_BOOL done = VARIANT_FALSE;
      if (SUCCEEDED(manager->GetSelectedObjectMark(i, &mark)) && mark == c->Mark())
        manager->DeSelect(i, &done);
    }
  }
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (FAILED(manager->AddSelection(entity, c->Mark(), &ok)) || ok == VARIANT_FALSE) return false;
  long count = c->SelectionCount();
  Send([id, count](IPropertyManagerPage2Handler3* h) { return h->OnSelectionboxListChanged(id, count); });
  return true;
}

bool HostPropertyPage::UserSlide(long id, long position) {
  HostPageControl* c = Actionable(id, kPageSlider);
  if (!c || position < c->SliderMinimum() || position > c->SliderMaximum()) return false;
  c->SetPositionByUser(position);
  Send([id, position](IPropertyManagerPage2Handler3* h) {
    return h->OnSliderPositionChanged(id, double(position));
  });
  return true;
}

bool HostPropertyPage::UserControlEvent(long id) {
  if (!Actionable(id, kPageActiveX)) return false;
  Send([id](IPropertyManagerPage2Handler3* h) { return h->OnControlEvent(id); });
  return true;
}

SHORT HostPropertyPage::UserHelp() {
  if (!m_shown) return 0;
  SHORT handled = 0;
  Send([&handled](IPropertyManagerPage2Handler3* h) { return h->OnHelp(&handled); });
  return handled;
}

bool HostPropertyPage::UserHelpTopic() {
  if (!m_shown) return false;
  Send([](IPropertyManagerPage2Handler3* h) { return h->OnHelpTopic(); });
  return true;
}

// ---- The application's request -------------------------------------------------------------

HostPropertyPages& HostApplication::PropertyPages() {
  if (!m_propertyPages) m_propertyPages = std::make_shared<HostPropertyPages>();
  return *m_propertyPages;
}

HRESULT HostApplication::CreatePropertyManagerPage(BSTR title, long options, IDispatch* handler,
                                                   long* errors, IPropertyManagerPage2** page) {
  HOST_REQUEST("ICorvane::CreatePropertyManagerPage");
  if (!page) return E_POINTER;
  ComPtr<IPropertyManagerPage2Handler3> events;
  if (handler)
    handler->QueryInterface(IID_OF(IPropertyManagerPage2Handler3), reinterpret_cast<void**>(events.Put()));
  if (!events) {
    if (errors) *errors = 1;
    return E_INVALIDARG;
  }
  PropertyPages();
  ComPtr<IModelDoc2> document(Active() ? Active()->AsModelDoc2() : nullptr);
  *page = new HostPropertyPage(m_propertyPages, Str(title), options, std::move(events), std::move(document));
  if (errors) *errors = 0;
  return S_OK;
}

}  // namespace halvory::host
