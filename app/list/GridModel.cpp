#include "list/GridModel.h"
