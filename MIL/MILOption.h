#pragma once

// The layer's process-wide switches, addressed by index:
//   0 check bodies by their surfaces (on at load)
//   1 coarse plane-normal tolerance (off)
//   2 relative sampling tolerances (on)
//   3 keep the host's orientation of curves, surfaces and co-edges (on)

// value must be 0 or 1 and index 0 to 3, else false and nothing changes. Switch 2 also sets the
// surface recognition's tolerance mode, then the layer's sampling mode, to the same value.
bool MILSetOption(int index, int value);
// false for an unknown index; value is left as it was.
bool MILGetOption(int index, bool& value);
// Sets the switch when set is true, then reads it back. Unlike MILSetOption it leaves both
// tolerance modes alone, even for switch 2.
bool MILUpdateOption(int index, bool& value, bool set, bool newValue);
