#include "list/GridDataController.h"
