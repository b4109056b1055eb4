// The work configurations of an assembly's suppression run: the features a run suppresses
// belong to component models that other assemblies and configurations use too, so each model
// gets a configuration of its own, derived from the one its component referenced, and the
// component is switched to it before anything is suppressed.
#include "controls/MyTreeCtrl.h"
#include "featurefind/qmFeatureList.h"
#include "featurefind/qmrvnApp.h"
#include "featurefind/qmrvnAssemblyDoc.h"
#include "featurefind/windows/CMyPropertySheet.h"
#include "featurefind/windows/ReportStatus.h"
#include "featuremodel/modCvFeature.h"
#include "featuremodel/modFeature.h"
#include "framework/BstrArg.h"
#include "framework/CCvModelDoc.h"
#include "framework/CPathSplitter.h"
#include "platform/host/IComponent2.h"
#include "platform/host/IConfiguration.h"
#include "platform/host/ICorvane.h"
#include "platform/host/IModelDoc.h"
#include "platform/host/IModelDoc2.h"
#include "platform/host/ISelectionMgr.h"

namespace {

constexpr UINT kRvnStrPreparingConfigurations = 3049;
constexpr UINT kRvnStrWorkConfiguration = 3016;
constexpr long kRvnWorkConfigurationOptions = 64;

// Takes over the BSTR and frees it, so callers must not free it again. Null gives an empty string,
// and SysFreeString accepts null.
CString RvnConfigText(BSTR text) {
  CString out(text ? halvory::com::ToString(text) : std::string());
  SysFreeString(text);
  return out;
}

CString RvnConfigComponentFile(IComponent2* component) {
  BSTR text = nullptr;
  component->GetPathName(&text);
  return RvnConfigText(text);
}

CString RvnConfigReferenced(IComponent2* component) {
  BSTR text = nullptr;
  component->GetReferencedConfiguration(&text);
  return RvnConfigText(text);
}

bool RvnConfigIsAssembly(const CString& path) {
  CString lower = path;
  lower.MakeLower();
  // The path was lowered first, so "Gear.CRVASM" counts as an assembly too.
  return (lower.GetLength() >= 4 && lower.Right(4) == ".asm") || (lower.GetLength() >= 7 && lower.Right(7) == ".crvasm");
}

bool RvnConfigSuppressed(modFeature* feature) {
  bool suppressed = false;
  if (feature && feature->reader) feature->reader->IsSuppressed(&suppressed);
  return suppressed;
}

qmrvnCvAssemblyDoc* RvnConfigAssembly() {
  qmrvnApp* app = GetRVNApp();
  // Null when the current document is not an assembly; the callers then do nothing with
  // configurations.
  return app ? dynamic_cast<qmrvnCvAssemblyDoc*>(app->GetCurrentDoc()) : nullptr;
}

// The host updates the active document after a component changed its configuration, and the
// main window is drawn again.
void RvnConfigUpdate(IModelDoc* active) {
  if (active) active->GraphicsRedraw2();
  if (g_pRVNSheet && g_pRVNSheet->GetSafeHwnd()) g_pRVNSheet->Invalidate();
}

}  // namespace

void qmFeatureList::PrepareComponentConfigurations(bool suppress, bool onFound) {
  qmrvnCvAssemblyDoc* assembly = RvnConfigAssembly();
  const int n = onFound ? found.GetSize() : selectedIndex.GetSize();
  ReportStatus(11, -1);
  ReportStatus(3, n);
  if (n <= 0 || !assembly) {
    // The run still closes with report 7 when there is nothing to prepare, so it does not stay
    // open on the status line.
    ReportStatus(7, -1);
    return;
  }
  // Both lists are references into the assembly document, so the entries written below outlast
  // this run. They are indexed by the position in `found`.
  std::vector<CString>& components = assembly->ComponentNames();
  std::vector<CString>& configurations = assembly->ConfigurationNames();
  // A position outside the list reads as an empty string, so neither a bad item data value nor a
  // short list is an error.
  auto entry = [](std::vector<CString>& list, int p) { return p >= 0 && size_t(p) < list.size() ? list[size_t(p)] : CString(); };
  MyTreeCtrl* tree = g_pRVNSheet ? g_pRVNSheet->GetResultTree() : nullptr;
  if (tree && !tree->GetSafeHwnd()) tree = nullptr;
  CString preparing;
  {
    qmrvnResourceScope scope;
    preparing.LoadString(kRvnStrPreparingConfigurations);
  }
  for (int i = 0; i < n; ++i) {
    ReportStatus(5, -1);
    // selectedIndex holds tree rows, while the component lists go by position in `found`, so the
    // item data translates: row 2 with item data 5 reads components[5]. Without a tree the row
    // itself is the position.
    const int p = onFound ? i : (tree ? int(tree->GetItemDataAt(selectedIndex[i])) : selectedIndex[i]);
    modFeature* feature = onFound ? found[i] : (i < selected.GetSize() ? selected[i] : nullptr);
    if (feature) {
      const CString path = entry(components, p);
      if (g_pRVNSheet) g_pRVNSheet->SetStatusText(preparing);
      // Set before the call because AssignWorkConfiguration can return early, for instance for a
      // feature already in the wanted state; the feature then keeps the listed configuration.
      feature->configurationName = entry(configurations, p);
      AssignWorkConfiguration(suppress, feature, path);
      if (p >= 0 && size_t(p) < configurations.size()) configurations[size_t(p)] = feature->configurationName;
      // The other rows of the same component take the same configuration.
      if (tree)
        for (int j = 0; j < found.GetSize(); ++j)
          if (found[j] && tree->GetItemTextAt(j).CompareNoCase(path) == 0) {
            found[j]->configurationName = feature->configurationName;
            // When the loop reaches such a row later, it reads this entry as its starting
            // configuration.
            if (size_t(j) < configurations.size()) configurations[size_t(j)] = feature->configurationName;
          }
    }
    // A stop returns without report 7; the features handled so far keep their new configurations.
    if (PumpMessagesAndCheckCancel() == 1) return;
  }
  ReportStatus(7, -1);
}

void qmFeatureList::AssignWorkConfiguration(bool suppress, modFeature* feature, const CString& componentPath) {
  // A feature already in the wanted state will not be changed by the run, so no configuration is
  // made for it.
  if (!feature || RvnConfigSuppressed(feature) == suppress) return;
  // The component is held from here on, so each later way out has to release it.
  IComponent2* component = FindComponentByPath(componentPath);
  if (!component) return;
  qmrvnApp* app = GetRVNApp();
  CCvModelDoc* active = app ? app->GetActiveDoc() : nullptr;
  IModelDoc2* model = active ? active->GetModelDoc2() : nullptr;
  ISelectionMgr* selection = nullptr;
  if (model) model->GetSelectionManager(&selection);
  if (!selection) {
    component->Release();
    if (model) model->Release();
    return;
  }
  CString result;
  // A path without a slash names a component directly in the top assembly: the pointer already
  // found serves, and nothing needs selecting.
  if (componentPath.Find('/') < 0) {
    GetOrCreateWorkConfiguration(result, componentPath, component, feature->toolText3);
  } else {
    // Level by level from the top: "a-1@Top", then "a-1@Top/b-1@A", each level's component
    // selected by that name and given its own work configuration.
    std::vector<CString> names;
    // "a-1/b-1" has length 7: the first turn cuts "a-1" and sets start to 4, the second finds no
    // slash, cuts "b-1" and sets start to 8, which ends the loop. There is at least one name, so
    // names[0] below exists.
    for (int start = 0; start <= componentPath.GetLength();) {
      int slash = componentPath.Find('/', start);
      if (slash < 0) slash = componentPath.GetLength();
      names.push_back(componentPath.Mid(start, slash - start));
      start = slash + 1;
    }
    CString title = CPathSplitter(active->GetPathName()).GetFileTitle();
    CString selectName = names[0] + "@" + title;
    for (size_t level = 0; level < names.size(); ++level) {
      long before = 0;
      // The count before selecting shows afterwards whether this level added an entry that has to
      // be taken out again.
      selection->GetSelectedObjectCount2(-1, &before);
      VARIANT_BOOL ok = VARIANT_FALSE;
      model->SelectByID2(BstrArg(selectName), BstrArg(CString("COMPONENT")), 0, 0, 0, VARIANT_TRUE, 0, &ok);
      IComponent2* levelComponent = nullptr;
      long count = 0;
      selection->GetSelectedObjectCount2(-1, &count);
      if (ok && count > 0) {
        IUnknown* object = nullptr;
        selection->GetSelectedObject6(count, -1, &object);
        if (object) {
          // The query leaves the pointer null for an object that is no component. On success it
          // holds its own reference, so `object` can go.
          object->QueryInterface(IID_OF(IComponent2), reinterpret_cast<void**>(&levelComponent));
          object->Release();
        }
      }
      // The selection is as the caller left it again.
      if (count > before) {
        VARIANT_BOOL gone = VARIANT_FALSE;
        selection->DeSelect(count, &gone);
      }
      // Cleared at each level, so a result from a higher level cannot reach the feature when a
      // deeper component is not found.
      result = CString();
      if (levelComponent) {
        const CString file = RvnConfigComponentFile(levelComponent);
        const bool assemblyLevel = RvnConfigIsAssembly(file);
        // An assembly on the way down derives from the configuration it references now, a part
        // from the feature's toolText3.
        const CString parent = assemblyLevel ? RvnConfigReferenced(levelComponent) : feature->toolText3;
        BSTR fullName = nullptr;
        levelComponent->GetFullName(&fullName);
        GetOrCreateWorkConfiguration(result, RvnConfigText(fullName), levelComponent, parent);
        // The assembly level has been given its configuration by now, but the feature lies in the
        // part, so only a part's configuration name may be stored in it.
        if (assemblyLevel) result = CString();
        // The next level's name ends in this component's file title, because a child is named
        // within the file that contains it.
        title = CPathSplitter(file).GetFileTitle();
        levelComponent->Release();
      }
      if (level + 1 < names.size()) selectName += "/" + names[level + 1] + "@" + title;
    }
  }
  feature->configurationName = result;
  selection->Release();
  model->Release();
  component->Release();
}

void qmFeatureList::GetOrCreateWorkConfiguration(CString& result, const CString& componentName, IComponent2* component,
                                                 const CString& parentConfiguration) {
  result = CString();
  qmrvnApp* app = GetRVNApp();
  ICorvane* host = app ? app->GetCorvaneApp() : nullptr;
  qmrvnCvAssemblyDoc* assembly = RvnConfigAssembly();
  if (!component || !host || !assembly) return;
  IModelDoc* active = nullptr;
  host->GetActiveDoc(&active);
  if (!active) return;
  const CString path = RvnConfigComponentFile(component);
  // Taken from each record before the model test, so after a full pass it holds the count of the
  // last record of any model, or 0 for an empty list. The new record at the end carries it on.
  int lastCount = 0;
  for (const CxComponentInfo& record : assembly->ComponentInfo()) {
    lastCount = record.candidateCount;
    if (record.modelPath != path) continue;
    // This component was already switched for this parent by an earlier call, so the name alone is
    // enough.
    if (record.parentConfiguration == parentConfiguration && record.componentName == componentName) {
      result = record.workConfiguration;
      active->Release();
      return;
    }
    if (record.parentConfiguration == parentConfiguration) {
      // Another instance of the model in the same configuration: it takes the same one.
      VARIANT_BOOL ok = VARIANT_FALSE;
      // With a record for "a-1" from "Default" to "W", a call for "a-2" of the same model and
      // "Default" switches "a-2" to "W". No record is added, so a later call for "a-2" comes
      // through here again.
      component->SetReferencedConfiguration(BstrArg(record.workConfiguration), &ok);
      RvnConfigUpdate(active);
      result = record.workConfiguration;
      active->Release();
      return;
    }
    // The result stays empty; otherwise a work configuration would be derived from another work
    // configuration.
    if (parentConfiguration == record.workConfiguration) {
      // The parent already is a work configuration of this model.
      active->Release();
      return;
    }
  }
  IModelDoc2* model2 = nullptr;
  component->GetModelDoc2(&model2);
  IModelDoc* model = nullptr;
  if (model2) {
    model2->QueryInterface(IID_OF(IModelDoc), reinterpret_cast<void**>(&model));
    // The query took its own reference on success, so this one is released in either case.
    model2->Release();
  }
  if (!model) {
    active->Release();
    return;
  }
  CCvModelDoc wrapper(model);
  CString name = g_pRVNSheet ? g_pRVNSheet->GetConfigurationName() : CString();
  name.Trim();
  // The name from the main window is used only while it is free in this model. If it is "S", the
  // first parent configuration gets "S"; a second parent of the same model finds "S" used and gets
  // a unique name built from string 3016.
  if (name.IsEmpty() || wrapper.IsConfigurationNameUsed(name)) {
    qmrvnResourceScope scope;
    CString base;
    base.LoadString(kRvnStrWorkConfiguration);
    name = wrapper.MakeUniqueConfigurationName(base);
  }
  // The new configuration derives from what the component references at this moment; the
  // parentConfiguration argument is the key under which the record is found again.
  const CString parentName = RvnConfigReferenced(component);
  IConfiguration* made = nullptr;
  const int added = wrapper.AddConfiguration(name, CString(), CString(), kRvnWorkConfigurationOptions, &made, parentName,
                                             CString());
  if (made) made->Release();
  // Any answer but 1 leaves the component on its present configuration, with an empty result and
  // no record, so a later call tries again.
  if (added != 1) {
    active->Release();
    return;
  }
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The switch has to follow the creation, since the component refers to the configuration by
  // name.
  component->SetReferencedConfiguration(BstrArg(name), &ok);
  RvnConfigUpdate(active);
  active->Release();
  CxComponentInfo record;
  record.componentName = componentName;
  record.modelPath = path;
  record.parentConfiguration = parentConfiguration;
  record.workConfiguration = name;
  record.candidateCount = lastCount;
  // Without this record the next feature of the same component would get yet another
  // configuration. It is added after the loop over the same list, because growing a vector
  // invalidates its iterators.
  assembly->ComponentInfo().push_back(record);
  result = name;
}
