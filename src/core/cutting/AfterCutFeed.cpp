#include "cutting/AfterCutFeed.h"
#include "device/cPlotter.h"
#include "settings/cXmlStore.h"

#include <algorithm>

bool MoveToFeedOffset(cPlotter& device, float rollBackX, double offset)
{
    device.MoveTo(rollBackX, offset);
    return !device.HasCommError();
}

bool CutterTakesNewOrigin(const cPlotter& device)
{
    return device.coordinateMode != 0 || !device.pageFeed.empty();
}

double HeadAlongFeed(const cPlotter& device)
{
    const int axis = device.FeedAxis();
    return (device.currentPoint[axis] + device.originOffset[axis]) / device.stepsPerMm[axis];
}

double OriginAlongFeed(const cPlotter& device)
{
    const int axis = device.IsRotated90() ? 0 : 1;
    return device.originOffset[axis] / device.stepsPerMm[axis];
}

double StoredMediaOffsetAlong()
{
    double along = 0;
    cXmlStore st;
    const bool defaults = st.OpenConfig();
    st.GetDouble("FolieOffsetX", &along);
    st.CloseConfig(defaults, false);
    return along;
}

bool StoreMediaOffsetAlong(double along)
{
    cXmlStore st;
    if (!st.OpenConfigForUpdate())
        return false;
    st.SetDouble("FolieOffsetX", along);
    return st.Save(cXmlStore::GetConfigPath());
}

void StartAtUnusedMedia(cPlotter& device)
{
    if (device.coordinateMode == 0)
        device.SetOriginAlongFeed(StoredMediaOffsetAlong());
}

void LeaveWorkBehind(cPlotter& device)
{
    if (CutterTakesNewOrigin(device)) {
        device.SendPageFeed();
        return;
    }
    double gap = 2.0;
    {
        cXmlStore st;
        const bool defaults = st.OpenConfig();
        st.GetDouble("TileDistance", &gap);
        st.CloseConfig(defaults, false);
    }
    const double past = device.FarthestCutAlongFeed() + std::max(0.0, gap);
    if (past > StoredMediaOffsetAlong())
        StoreMediaOffsetAlong(past);
}

int RunAfterCutButton(cPlotter& device, int id, double offset, float rollBackX, float rollBackY, bool* deviceOk,
                      double* nextAlong, double jobEnd)
{
    const bool newOrigin = CutterTakesNewOrigin(device);
    // The media is never rolled back into the finished job: the new origin taken there, the cut-off
    // made there and the next job's start never lie inside it.
    const double finished = std::max(OriginAlongFeed(device), jobEnd);
    auto alongHere = [&] { return std::max(HeadAlongFeed(device), finished); };
    // Back by RollBackY from the forward position, in single precision as the lengths are kept.
    const float back = float(std::max<double>(rollBackX - rollBackY, finished - OriginAlongFeed(device)));
    double along = 0;
    int result = 1;
    switch (id) {
    case kFeedSetOriginAndFeed:
        if (newOrigin) {
            // The page feed runs on from where the head stands, past the finished job; the
            // cutter's new origin lies there.
            device.SendPageFeed();
            device.ResetOriginX();
            device.ResetOriginY();
            device.MoveTo(0, offset);
        } else {
            device.MoveTo(rollBackX, offset);
            along = alongHere();
        }
        break;
    case kFeedRollBackAndCutOff:
    case kFeedRollBackAndFeed:
        device.MoveTo(back, 0);
        if (newOrigin) {
            device.ResetOriginX();
            device.ResetOriginY();
        } else {
            along = alongHere();
        }
        if (id == kFeedRollBackAndCutOff)
            device.SendCutoff();
        else
            device.SendPageFeed();
        device.MoveTo(newOrigin ? 0 : back, offset);
        break;
    case kFeedClose:
        if (newOrigin) {
            device.ResetOriginX();
            device.ResetOriginY();
        } else {
            along = alongHere();
        }
        device.SendPageFeed();
        result = 0;
        break;
    default:
        *deviceOk = !device.HasCommError();
        return -1;
    }
    *deviceOk = !device.HasCommError();
    if (nextAlong)
        *nextAlong = along;
    return result;
}
