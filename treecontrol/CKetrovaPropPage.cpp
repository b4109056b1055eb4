/*
 * Generates the run-time class data through which the page is created.
 */
#include "treecontrol/CKetrovaPropPage.h"

IMPLEMENT_DYNCREATE(CKetrovaPropPage, COlePropertyPage)
