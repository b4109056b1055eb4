// What the coordination library exports. Everything else in it stays hidden.
#pragma once

#define ZEMBROL_EXPORT __attribute__((visibility("default")))
