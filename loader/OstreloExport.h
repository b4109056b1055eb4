// What the loader exports to the host and to the suite's other deliverables. Everything else
// in it stays hidden.
#pragma once

#define OSTRELO_EXPORT __attribute__((visibility("default")))
