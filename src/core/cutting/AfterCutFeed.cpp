#include "cutting/AfterCutFeed.h"
#include "device/cPlotter.h"

bool MoveToFeedOffset(cPlotter& device, float rollBackX, double offset)
{
    device.MoveTo(rollBackX, offset);
    return !device.HasCommError();
}

int RunAfterCutButton(cPlotter& device, int id, double offset, float rollBackX, float rollBackY, bool* deviceOk)
{
    // Back by RollBackY from the forward position, in single precision as the lengths are kept.
    const float back = rollBackX - rollBackY;
    int result = 1;
    switch (id) {
    case kFeedSetOriginAndFeed:
        device.ResetOriginX();
        device.ResetOriginY();
        device.MoveTo(0, 0);
        device.SendPageFeed();
        device.MoveTo(0, offset);
        break;
    case kFeedRollBackAndCutOff:
    case kFeedRollBackAndFeed:
        device.MoveTo(back, 0);
        device.ResetOriginX();
        device.ResetOriginY();
        if (id == kFeedRollBackAndCutOff)
            device.SendCutoff();
        else
            device.SendPageFeed();
        device.MoveTo(0, offset);
        break;
    case kFeedClose:
        device.ResetOriginX();
        device.ResetOriginY();
        device.SendPageFeed();
        result = 0;
        break;
    default:
        *deviceOk = !device.HasCommError();
        return -1;
    }
    *deviceOk = !device.HasCommError();
    return result;
}
