#include "uMain.h"
