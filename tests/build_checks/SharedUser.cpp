// A library that only uses the header's class.
#include "Shared.h"

int sharedUser() { return Shared().value(); }
