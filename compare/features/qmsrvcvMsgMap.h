// The feature compare tool's message map: the texts that the feature model library shows in
// difference records (parameter names, qualifiers, value words), by message id. Each message
// takes the text of one string of the tool's language resource library; the application fills
// the map once and publishes it as g_pSRVMsgMap (featuremodel/qmsrvServices.h).
#pragma once

#include <vector>

#include "framework/qmMessageMap.h"

class qmsrvcvMsgMap : public qmMessageMap {
 public:
  // Enters every message of the table, with the tool's resource library current. True only
  // when every string loaded; a missing string leaves its message without a text.
  bool LoadMessages() override;

  // Stores the text of string `stringId` (from the current resource source) under
  // `messageId`, replacing an earlier text; false, storing nothing, when the string is missing.
  bool AddMessage(int stringId, int messageId);

  struct Entry {
    int stringId;
    int messageId;
  };
  // The table in the order it is entered: a message entered twice keeps its later string.
  static const std::vector<Entry>& Table();
};
