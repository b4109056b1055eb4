// Property items of the document comparison: one compared value of a document (an option, a
// file property, a statistic, or a list of them). A property group builds the same items in the
// same order for both documents, reads them and compares item k of document 1 with item k of
// document 2. Every item keeps one contract (PropItem::Compare); the value-carrying classes
// below hold the value the host-bound items read.
#pragma once

#include <vector>

#include "featuremodel/CompareParam.h"
#include "featuremodel/qmsrvServices.h"
#include "platform/mfc/CString.h"

class CCvModelDoc;

// Document-type bits of an item's mask.
enum PropItemDocType {
    PropItemPart = 1,
    PropItemAssembly = 2,
    PropItemDrawing = 4,
    PropItemAllDocs = 7,
};

// Tags of the difference records the items make: how the result pages show the two values.
enum PropItemUnitKind {
    PropItemUnitNone = 0,
    PropItemUnitLength = 1,
    PropItemUnitInverseLength = 2,
    PropItemUnitAngle = 3,
    PropItemUnitMass = 4,
    PropItemUnitVolume = 5,
    PropItemUnitDensity = 6,
    PropItemTwoColours = 7,
    PropItemTwoImages = 8,
};

class PropItem {
public:
    // conditionKind 0: always applicable; any other kind: applicable only through `controller`
    // (an item made earlier in the same group), when its GetIntValue is one of `values`. The
    // values are copied when `count` is positive and an array is given.
    PropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
             int docTypes);
    virtual ~PropItem();
    PropItem(const PropItem&) = delete;
    PropItem& operator=(const PropItem&) = delete;

    virtual bool IsApplicable();
    // The value a dependent item tests; -1 for items that have no integer value.
    virtual int GetIntValue() { return -1; }
    // Reads the value from the document; the generic items are filled by their group.
    virtual void Read() {}
    // Compares with the item of the other document: when the two cannot be compared
    // (CanCompareItems) adds nothing and answers true; else adds the units compared to `total`
    // and the matching ones to `equal`, appends a record per difference when `list` is given,
    // and answers whether every unit it compared matched. Texts are looked up only for a list.
    virtual bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) = 0;

    // The document's kind is in the item's mask (false without a document or for a kind that
    // is no part, assembly or drawing).
    bool AppliesToDocType();

    int GetId() const { return m_nId; }
    CCvModelDoc* GetDocument() const { return m_pDoc; }
    int GetDocTypes() const { return m_nDocTypes; }
    int GetConditionKind() const { return m_nConditionKind; }
    PropItem* GetController() const { return m_pController; }
    std::vector<int> GetConditionValues() const
    {
        return m_pConditionValues ? std::vector<int>(m_pConditionValues, m_pConditionValues + m_nConditionCount)
                                  : std::vector<int>();
    }

    // The condition: `controller` is applicable and its value is one of `values` (null or an
    // empty list: never).
    static bool ConditionHolds(PropItem* controller, const int* values, int count);

protected:
    int m_nId;  // message id of the item's name, and its identity within the group
    CCvModelDoc* m_pDoc;
    int m_nConditionKind;
    PropItem* m_pController;
    int* m_pConditionValues;  // owned; null without values
    int m_nConditionCount;    // -1 without a condition
    int m_nDocTypes;
};

// Both items exist, have the same id, are applicable and apply to their documents' kinds.
bool CanCompareItems(PropItem* item1, PropItem* item2);

// The name of a comparison from a message id: its text when a list is given, else empty (no
// lookup); then the comparison helper of the value type, empty qualifier, tag 0.
int CompareLongItem(int nameId, modParam<long> value1, modParam<long> value2, qmCompareInfoList* list,
                    double& total, double& equal);
int CompareStringItem(int nameId, modParam<CString> value1, modParam<CString> value2, qmCompareInfoList* list,
                      double& total, double& equal);

// ---- Value-carrying items ----------------------------------------------------------------
// Each adds its value to the base; the group sets the default through the constructor and Read
// replaces it. Only LongPropItem and StringPropItem are complete: the others take their Read and
// Compare from the host-bound item classes.

class LongPropItem : public PropItem {
public:
    LongPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                 int docTypes, long value = 0);
    int GetIntValue() override { return int(m_lValue); }
    // Exact comparison, one unit; the record shows the values with "%ld".
    bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;
    long GetValue() const { return m_lValue; }
    void SetValue(long value) { m_lValue = value; }

protected:
    long m_lValue;
};

class StringPropItem : public PropItem {
public:
    StringPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                   int docTypes, const CString& value = CString(), bool caseSensitive = true);
    // One unit: identical texts, or with the flag off texts equal ignoring case.
    bool Compare(PropItem* other, double& total, double& equal, qmCompareInfoList* list) override;
    const CString& GetValue() const { return m_strValue; }
    void SetValue(const CString& value) { m_strValue = value; }
    bool IsCaseSensitive() const { return m_bCaseSensitive; }

protected:
    CString m_strValue;
    bool m_bCaseSensitive;
};

class DoublePropItem : public PropItem {
public:
    DoublePropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                   int docTypes, double value, int unitKind);
    double GetValue() const { return m_dValue; }
    void SetValue(double value) { m_dValue = value; }
    // The record's tag (PropItemUnitKind).
    int GetUnitKind() const { return m_nUnitKind; }

protected:
    double m_dValue;
    int m_nUnitKind;
};

class BoolPropItem : public PropItem {
public:
    BoolPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                 int docTypes, bool value = false);
    int GetIntValue() override { return m_bValue ? 1 : 0; }
    bool GetValue() const { return m_bValue; }
    void SetValue(bool value) { m_bValue = value; }

protected:
    bool m_bValue;
};

// A choice among host values, each named by a message (the table is shared, not owned).
class EnumPropItem : public PropItem {
public:
    EnumPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                 int docTypes, const qmValueTextMap* valueTexts, int value = 1);
    int GetIntValue() override { return m_nValue; }
    int GetValue() const { return m_nValue; }
    void SetValue(int value) { m_nValue = value; }
    const qmValueTextMap* GetValueTexts() const { return m_pValueTexts; }

protected:
    const qmValueTextMap* m_pValueTexts;
    int m_nValue;
};

// A packed colour: red, green and blue in bytes 0, 1 and 2.
class ColorPropItem : public PropItem {
public:
    ColorPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                  int docTypes, long value = 0);
    int GetIntValue() override { return int(m_lValue); }
    long GetValue() const { return m_lValue; }
    void SetValue(long value) { m_lValue = value; }

protected:
    long m_lValue;
};

// A choice shown as an image (the table maps values to image ids; shared, not owned).
class BitMapPropItem : public PropItem {
public:
    BitMapPropItem(int id, CCvModelDoc* doc, int conditionKind, PropItem* controller, const int* values, int count,
                   int docTypes, const qmValueTextMap* valueImages, int value = 1);
    int GetIntValue() override { return m_nValue; }
    int GetValue() const { return m_nValue; }
    void SetValue(int value) { m_nValue = value; }
    const qmValueTextMap* GetValueImages() const { return m_pValueImages; }

protected:
    const qmValueTextMap* m_pValueImages;
    int m_nValue;
};

// The two-condition items: applicable when the first condition (the base's) or a second one
// holds. The group builds the item with its first condition and then sets the second.
template <class Base>
class PropItemTwoConditions : public Base {
public:
    using Base::Base;
    ~PropItemTwoConditions() override { delete[] m_pSecondValues; }

    // Takes a copy of the values (none for a count below 1 or without an array).
    void SetSecondCondition(PropItem* controller, const int* values, int count)
    {
        delete[] m_pSecondValues;
        m_pSecondValues = nullptr;
        m_pSecondController = controller;
        m_nSecondCount = count;
        if (count > 0 && values) {
            m_pSecondValues = new int[count];
            for (int i = 0; i < count; ++i)
                m_pSecondValues[i] = values[i];
        }
    }

    bool IsApplicable() override
    {
        return Base::IsApplicable() || PropItem::ConditionHolds(m_pSecondController, m_pSecondValues, m_nSecondCount);
    }

    PropItem* GetSecondController() const { return m_pSecondController; }
    std::vector<int> GetSecondValues() const
    {
        return m_pSecondValues ? std::vector<int>(m_pSecondValues, m_pSecondValues + m_nSecondCount) : std::vector<int>();
    }

protected:
    PropItem* m_pSecondController = nullptr;
    int m_nSecondCount = -1;
    int* m_pSecondValues = nullptr;
};
