#include "cFakeFrame.h"
