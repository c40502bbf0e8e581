#include "StatusText.h"
