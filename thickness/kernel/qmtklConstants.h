// Constants that several of the kernel's sources use.
#pragma once

namespace qmtklConstants {

inline constexpr double kPi = 3.14159265358979323846;

// Far more cells than the size rule ever asks for: a grid request needing more cells than this
// is degenerate (an extent of zero, or a size far below the body's scale), not a grid to
// allocate.
inline constexpr double kMaxCells = 64.0 * 1024 * 1024;

}  // namespace qmtklConstants
