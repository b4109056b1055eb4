#include <gtest/gtest.h>
#include "platform/mfc/Afx.h"
