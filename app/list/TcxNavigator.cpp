#include "list/TcxNavigator.h"
