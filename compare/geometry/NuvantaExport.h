// What the geometry compare control's module exports: the application pointer, the programming
// interface and the tolerance functions, which the loader and the document compare control bind.
#pragma once

#define NUVANTA_EXPORT __attribute__((visibility("default")))
