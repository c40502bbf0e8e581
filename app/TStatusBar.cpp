#include "TStatusBar.h"
