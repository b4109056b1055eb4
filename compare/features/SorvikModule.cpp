// The Sorvik module: the feature compare control's classes. Its application object is
// exported as g_pSRVApp (featuremodel/qmsrvServices.h), which the document compare control
// reads.
#include "compare/features/qmsrvApp.h"
