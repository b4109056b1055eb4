// The paint model: one paintable value of a feature (moddbrParam: id, display name, value kind,
// paint rule, state) and the paint feature (moddbrFeature: the list of paint parameters over one
// wrapped feature-model object). The paint rules and the process-wide table of paintable ids
// decide which values a target takes from the source; PrepareWrapper builds a paint feature's
// list, reads its values and sets the initial states.
#pragma once

#include <map>
#include <memory>
#include <variant>

#include "featuremodel/modCvFeature.h"
#include "framework/QMFpArray.h"
#include "platform/mfc/CString.h"

class modFeature;
class moddbrFeature;

// The form a value is held and shown in.
enum moddbrParamKind {
  moddbrKindLength = 0,       // double, model units: the document's length text
  moddbrKindAngle = 1,        // double, radians: the document's angle text
  moddbrKindEndCondition = 2, // int: messages 41-47 for 0-6, 790 for 7
  moddbrKindInt32 = 3,        // int, no text
  moddbrKindShort = 4,        // short, "%d"
  moddbrKindLong = 5,         // int, "%ld"
  moddbrKindDouble = 6,       // double, "%lf"
  moddbrKindLongArray = 7,    // QMFpArray<long>: no text, string 548 when empty
  moddbrKindFlag = 8,         // one byte: message 1 for 1, else message 2
  moddbrKindTypeCode = 9,     // int: the owner's GetTypeText
  moddbrKindColour = 10,      // int 0x00BBGGRR, no text
  moddbrKindLightProp = 11,   // modFeatLightProp, no text
  moddbrKindTextureProp = 12, // modFeatTextureProp, no text
  moddbrKindText = 13,        // CString, the text itself
  moddbrKindEnum32 = 14,      // int, through the text map
  moddbrKindEnum8 = 15,       // one byte, through the text map
  moddbrKindEnum16 = 16,      // short, through the text map
};

// When a target's parameter is copied from the source.
enum moddbrPaintRule {
  moddbrRuleDirect = 0,       // when enabled
  moddbrRuleWhenBothOn = 1,   // the related flag is 1 in the source and in the new target
  moddbrRuleWhenBothOff = 2,  // the related flag is 0 in both
  moddbrRuleWhenSourceOn = 3, // the source's related flag is 1
  moddbrRuleCustom = 4,       // the wrapper's PaintCustomParam decides
  moddbrRuleTypeRule = 5,     // the wrapper's PaintTypeParam decides, once per target
};

inline constexpr int kDbrStateActive = 3;
inline constexpr int kDbrStateExcluded = 7;

using moddbrTextMap = std::map<int, int>;
using moddbrValue =
    std::variant<double, int, short, unsigned char, QMFpArray<long>, modFeatLightProp, modFeatTextureProp, CString>;

class moddbrParam {
 public:
  // State 3, listed, enabled, no value.
  moddbrParam(moddbrFeature* owner, int id, const CString& name, int kind, int rule, int relatedId,
              const moddbrTextMap* textMap);
  virtual ~moddbrParam();
  moddbrParam(const moddbrParam&) = delete;
  moddbrParam& operator=(const moddbrParam&) = delete;

  // Stores a copy of the value `from` points at, read in the form of the kind (a kind outside
  // 0-16 becomes text and `from` is read as a CString); null changes nothing. The state stays.
  void SetValue(const void* from);
  void FreeValue();
  // Takes a copy of the other's value and then its state; nothing when it has no value.
  void AssignFrom(const moddbrParam& other);
  // Empty without a value or in state 7.
  CString GetValueText() const;

  bool HasValue() const { return value != nullptr; }
  // The value in form T, or null (no value, or held in another form).
  template <class T>
  const T* ValueAs() const {
    return value ? std::get_if<T>(value.get()) : nullptr;
  }
  // The first byte of the value as a related flag reads it; 0 without a value.
  int FirstByte() const;

  moddbrFeature* owner;
  int id;
  CString name;
  int kind;
  std::unique_ptr<moddbrValue> value;
  int rule;
  int state = kDbrStateActive;
  unsigned char listed = 1;
  unsigned char enabled = 1;
  int relatedId;
  const moddbrTextMap* textMap;
};

// A paint feature: the parameter list over one wrapped feature-model object. The concrete
// wrapper owns the wrapped object and deletes it (and its parameters) in its own destructor.
class moddbrFeature {
 public:
  moddbrFeature() = default;
  virtual ~moddbrFeature();
  moddbrFeature(const moddbrFeature&) = delete;
  moddbrFeature& operator=(const moddbrFeature&) = delete;

  virtual void BuildParams();
  // Deletes every parameter; the list is back to room for 10.
  virtual void ClearParams();
  virtual void ReadValues() {}
  virtual void ApplyValues() {}
  virtual void ApplyCommonValues() {}
  virtual CString GetDocumentTitle() { return CString(); }
  virtual void SelectFeature(bool) {}
  virtual void ClearSelection() {}
  virtual bool PaintCustomParam(moddbrParam*, moddbrFeature*, moddbrFeature*) { return false; }
  virtual bool InitCustomParamState(moddbrParam*) { return false; }
  virtual bool PaintTypeParam(moddbrParam*, moddbrFeature*, moddbrFeature*) { return false; }
  virtual bool InitTypeParamState(moddbrParam*) { return false; }
  virtual CString GetTypeText(int) { return CString(); }
  // True when the feature cannot be painted.
  virtual bool CheckFeature() { return true; }
  // ApplyValues, then the wrapped feature writes its reader's values into the host feature's
  // definition: the host's answer.
  virtual bool PaintTypeParameters();
  // ApplyCommonValues, then the reader writes texture, colour and light values to the host.
  virtual bool PaintCommonParameters();

  moddbrParam* FindParam(int id) const;
  int GetParamCount() const { return params.GetSize(); }
  moddbrParam* GetParam(int index) const { return index >= 0 && index < params.GetSize() ? params[index] : nullptr; }
  // State 7 on the first parameter of the id: its index, or the count when there is none.
  int ExcludeParam(int id);
  // Replaces the own parameter of the id by a copy of the source's, appended at the end and
  // owned by this feature; without the source's parameter the own one is only removed.
  void CopyParamFrom(moddbrFeature* source, int id);
  void CopyParamsFrom(moddbrFeature* source, QMFpArray<long> ids);
  void DisableParams(const QMFpArray<long>& ids);
  void ExcludeParams(const QMFpArray<long>& ids);
  // "<feature>@<document title>"; empty without a wrapped feature.
  CString GetDisplayName();
  // "<feature>@<document path>" (the title when the document has no path).
  CString GetJournalName();
  // The kind code of the wrapped feature-model object; -1 without one.
  int GetKindCode() const;
  // Appends a parameter (name: resource string `nameId`, none for 0) and answers it.
  moddbrParam* AddParam(int id, int nameId, int kind, int rule, int relatedId = -1,
                        const moddbrTextMap* textMap = nullptr);

  modFeature* feature = nullptr;
  QMFpArray<moddbrParam*> params;
  bool noParams = false;
};

// Fills the process-wide paintable-id table (the same values each time).
void BuildPaintableIdTable();
// 1 when the table holds the id as paintable, else 0 (also for an id it does not hold).
int GetPaintableIdValue(int id);
// How many ids the table holds.
int GetPaintableIdCount();
// A copy of the source's value and state 3 into the new target when the table holds the
// current target's id with 1; otherwise state 7 on both target parameters. Always true.
bool CopyParamValue(moddbrParam* source, moddbrParam* currentTarget, moddbrParam* newTarget);
// Builds the list, reads the values and sets the initial states of the rules; a null feature
// only answers true.
bool PrepareWrapper(moddbrFeature* wrapper);
