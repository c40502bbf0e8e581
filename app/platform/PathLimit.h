// The longest path the system takes.
#pragma once

#include <QtGlobal>

#include <climits>

namespace PathLimit {

// PATH_MAX counts the terminating NUL: a path of PATH_MAX bytes or more fails with ENAMETOOLONG
// before the system looks at any part of it, so it names nothing and nothing can be made at it.
constexpr qsizetype MaxPathBytes = PATH_MAX - 1;

} // namespace PathLimit
