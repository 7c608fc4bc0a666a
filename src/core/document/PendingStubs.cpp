// Temporary minimal bodies of operations whose full versions live in other areas of the model.
// Each area removes its entries here when it lands its own implementation.
#include "document/cDocument.h"
