#include "list/GridView.h"
