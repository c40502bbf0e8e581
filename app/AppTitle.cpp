#include "AppTitle.h"
