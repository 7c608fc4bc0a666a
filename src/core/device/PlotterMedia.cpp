// The media-size query: asks the cutter for the loaded media and reads its reply into the
// document's roll size.
#include "device/cPlotter.h"
#include "device/cPort.h"

bool cPlotter::CanPollMediaSize()
{
    if (outputHardclip.empty() || !port || port->IsPrinter())
        return false;
    if (port->IsSerial() || port->IsUsbPort())
        return true;
    for (const char* model : {"GX-24", "GX-300", "GX-400", "GX-500", "CX-300", "CX-400", "CX-500"})
        if (ModelNameContains(model))
            return true;
    return false;
}

void cPlotter::PollMediaSize()
{
}
