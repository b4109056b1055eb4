// The property items bound to the host: each reads its value from the document (a document
// option by id, a value a getter computes from the document wrapper, a summary text) and
// compares it by the rule of its value type. An item reads only while it applies to its
// document's kind and is applicable; otherwise it keeps its last value.
#pragma once

#include <vector>

#include "compare/documents/ArrayPropItem.h"
#include "compare/documents/PropItem.h"

struct IUnknown;

struct ITextFormat;

// Message codes of the texts the comparisons add.
enum CvDocPropMessage {
  kPrxMsgTextFormat = 1548,  // qualifier of a text-format difference
  kPrxMsgColourText = 2318,  // caption suffix of a colour's text comparison
  kPrxMsgCustomType = 1636,  // qualifier of a custom property whose type differs
  kPrxMsgExternalRefs = 1665,  // name of the list of external references
  kPrxMsgExternalRefOf = 1674,  // prefix of the qualifier of an external reference
};

// Document preference ids the hatch-pattern item reads.
constexpr int kPrxPrefHatchPattern = 13;
constexpr int kPrxPrefHatchToggle = 193;

// An item may read from its document now: it applies to the document's kind and is applicable.
bool PropItemMayRead(PropItem* item);

// The document option an option item reads (the host's id within the item's option family).
class CvDocOption {
 public:
  explicit CvDocOption(int optionId) : m_nOptionId(optionId) {}
  int GetOptionId() const { return m_nOptionId; }

 protected:
  int m_nOptionId;
};

class CvDocTogglePropItem : public BoolPropItem, public CvDocOption {
 public:
  CvDocTogglePropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                      int count, int docTypes, int optionId);
  void Read() override;
  // One unit; the record shows the values as the texts of messages 1 (on) and 2 (off).
  bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;
};
using CvDocTogglePropItem2 = PropItemTwoConditions<CvDocTogglePropItem>;

class CvDocLongPropItem : public LongPropItem, public CvDocOption {
 public:
  CvDocLongPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                    int docTypes, int optionId);
  void Read() override;
};

class CvDocColorPropItem : public ColorPropItem, public CvDocOption {
 public:
  CvDocColorPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                     int count, int docTypes, int optionId);
  void Read() override;
  // Two units: the raw values (record tag 7), then their texts " (r,g,b)" under the item's
  // name followed by message 2318.
  bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;
};

class CvDocEnumPropItem : public EnumPropItem, public CvDocOption {
 public:
  CvDocEnumPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                    int docTypes, const qmValueTextMap* valueTexts, int optionId);
  void Read() override;
  // One unit; the record shows the texts of both values from the table (empty for a value the
  // table lacks).
  bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;
};
using CvDocEnumPropItem2 = PropItemTwoConditions<CvDocEnumPropItem>;

// The hatch pattern: 0 when text preference 13 is "None" in any letter case, else 1 when
// toggle 193 is on, else 2.
class CvDocHatchPatternPropItem : public CvDocEnumPropItem {
 public:
  CvDocHatchPatternPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                            int count, int docTypes, const qmValueTextMap* valueTexts);
  void Read() override;
};

class CvDocBitMapPropItem : public BitMapPropItem, public CvDocOption {
 public:
  CvDocBitMapPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                      int count, int docTypes, const qmValueTextMap* valueImages, int optionId);
  void Read() override;
  // One unit; the record holds the picture ids of both values (-1 for a value the table
  // lacks), tag 8.
  bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;
};

// Doubles compared within 1e-9; the record's tag is the unit kind. The value comes from the
// subclass's ReadDouble.
class CvDoublePropItemBase : public DoublePropItem {
 public:
  using DoublePropItem::DoublePropItem;
  bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;
};

class CvDocDoublePropItem : public CvDoublePropItemBase, public CvDocOption {
 public:
  CvDocDoublePropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                      int count, int docTypes, int unitKind, int optionId);
  void Read() override;
};

// A double whose zero is a value: without a unit kind its record shows both values with
// "%lf", so that 0 shows as a number rather than "-".
class CvDocZeroDoublePropItem : public CvDocDoublePropItem {
 public:
  using CvDocDoublePropItem::CvDocDoublePropItem;
  bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;
};

class CvDocStringPropItem : public StringPropItem, public CvDocOption {
 public:
  CvDocStringPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                      int count, int docTypes, int optionId, bool caseSensitive);
  // An empty answer leaves the value as it was.
  void Read() override;
};

// A text format of the document (kind 0 to 8). The item holds the host's format object.
class CvDocTextFPropItem : public PropItem, public CvDocOption {
 public:
  CvDocTextFPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values,
                     int count, int docTypes, int optionId);
  ~CvDocTextFPropItem() override;
  void Read() override;
  // One unit: equal when every property and the face name agree; the record's qualifier is
  // message 1548 and both values show as "-".
  bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;
  ITextFormat* GetValue() const { return m_pValue; }

 protected:
  ITextFormat* m_pValue = nullptr;
};

// Values a group computes from the document wrapper.
template <class Base, class T>
class CvGetterPropItem : public Base {
 public:
  using Getter = T (*)(CCvModelDoc*);
  template <class... Rest>
  CvGetterPropItem(Getter getter, int id, CCvModelDoc* doc, int conditionKind, PropItem* controller,
                   const int* values, int count, int docTypes, Rest... rest)
      : Base(id, doc, conditionKind, controller, values, count, docTypes, rest...), m_getter(getter)
  {
  }
  void Read() override
  {
    if (m_getter && PropItemMayRead(this))
      this->SetValue(m_getter(this->m_pDoc));
  }

 protected:
  Getter m_getter;
};

using CvPartLongPropItem = CvGetterPropItem<LongPropItem, long>;
using CvAssmLongPropItem = CvGetterPropItem<LongPropItem, long>;
using CvDwgLongPropItem = CvGetterPropItem<LongPropItem, long>;
using CvPartStringPropItem = CvGetterPropItem<StringPropItem, CString>;
using CvAssmStringPropItem = CvGetterPropItem<StringPropItem, CString>;
using CvPartDoublePropItem = CvGetterPropItem<CvDoublePropItemBase, double>;
using CvAssmDoublePropItem = CvGetterPropItem<CvDoublePropItemBase, double>;

// A summary text of the document (title, subject, author, keywords, comments).
class CvFileSummaryPropItem : public StringPropItem {
 public:
  CvFileSummaryPropItem(int id, CCvModelDoc* doc, int docTypes, int summaryId);
  void Read() override;

 protected:
  int m_nSummaryId;
};

// A custom property of the document itself, by name: its value and its type.
class CvFileCustomPropItem : public PropItem {
 public:
  // `typeTexts`: custom property type -> message code (shared, not owned).
  CvFileCustomPropItem(int id, CCvModelDoc* doc, int docTypes, int index, const CString& propertyName,
                       const qmValueTextMap* typeTexts);
  void Read() override;
  // Properties of other names (letter case ignored) count nothing. Of one name: the values as
  // case-sensitive texts when both types agree, else the two types as choices (qualifier
  // message 1636); the record's caption is the property's own name.
  bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;

  int GetIndex() const { return m_nIndex; }
  const CString& GetPropertyName() const { return m_strName; }
  const CString& GetValue() const { return m_strValue; }
  int GetType() const { return m_nType; }

 protected:
  int m_nIndex;
  CString m_strName;
  CString m_strValue;
  int m_nType = -1;
  const qmValueTextMap* m_pTypeTexts;
};

// The external references of a source of the document (the document itself or one of its
// features): their texts, in the host's order, in an inner list item, and their statuses.
class CvExternalRefPropItem : public PropItem {
 public:
  // Holds the source (one reference); `text` names it in the qualifier when showPrefix is set.
  CvExternalRefPropItem(int id, CCvModelDoc* doc, int docTypes, IUnknown* source, bool showPrefix,
                        const CString& text = CString());
  ~CvExternalRefPropItem() override;
  void Read() override;
  // The two inner lists compared into the counters; each record they add gets the qualifier
  // "<message 1674> <text>" when the prefix is shown. Adds nothing itself; answers true.
  bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;

  // The text naming the item's source in the qualifier (a component's name).
  void SetComponentName(const CString& name) { m_strText = name; }
  // -1 before a reading.
  int GetReferenceCount() const { return m_nRefCount; }
  // The first text of each reference (the referenced document's name), in the host's order.
  std::vector<CString> GetReferenceNames() const;
  const std::vector<int>& GetStatuses() const { return m_statuses; }
  ArrayPropItem<CString>* GetTexts() const { return m_pTexts; }

 protected:
  void DeleteTexts();

  IUnknown* m_pSource;
  int m_nRefCount = -1;
  std::vector<int> m_statuses;
  ArrayPropItem<CString>* m_pTexts;
  bool m_bShowPrefix;
  CString m_strText;
};
