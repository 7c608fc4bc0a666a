/*
 * Turns arrow buttons and keys into head positions and sends those to a cutter. An arrow and a
 * step become a signed (X, Y) change, which Controller clamps to the media and keeps as the wanted
 * position. RequestMove and Tick compare that with the position last sent and call Send once the
 * link's interval has passed, while Ramp supplies the distances for a held button. Times are
 * milliseconds handed in by the caller, so nothing here reads a clock. After a failed move Send
 * refuses every further one.
 */
#include "device/JogControl.h"
#include "device/cPlotter.h"
#include "device/cPort.h"

#include <algorithm>
#include <utility>

namespace jog {

// Up and Down keep their sign under either setting, while Left and Right change both axis and
// sign: by 10 mm, Left is (0, 10) with Rotate90 and (-10, 0) without.
Delta ArrowDelta(Arrow arrow, bool rotate90, double s)
{
    // The picture on the button decides: up and down move along the device's first axis, left
    // and right along its second, with either setting of Rotate90.
    switch (arrow) {
    case Arrow::Up:
        return rotate90 ? Delta{s, 0} : Delta{0, s};
    case Arrow::Down:
        return rotate90 ? Delta{-s, 0} : Delta{0, -s};
    case Arrow::Left:
        return rotate90 ? Delta{0, s} : Delta{-s, 0};
    case Arrow::Right:
        return rotate90 ? Delta{0, -s} : Delta{s, 0};
    case Arrow::None:
        break;
    }
    return Delta{};
}

Delta JogDelta(Arrow arrow, bool rotate90, double s, bool cutJobAxes)
{
    Delta d = ArrowDelta(arrow, rotate90, s);
    // The picture's direction on the device: without Rotate90 the device gets (Y, X).
    if (cutJobAxes && !rotate90)
        std::swap(d.dx, d.dy);
    return d;
}

int PictureAxis(int jogAxis, bool rotate90, bool cutJobAxes)
{
    const bool exchanged = !cutJobAxes && !rotate90;
    return exchanged ? 1 - jogAxis : jogAxis;
}

wxString ArrowLabel(Arrow arrow, bool rotate90, bool cutJobAxes)
{
    // A step of 1 serves as a probe: one component is nonzero and gives both axis and sign. Up
    // without Rotate90 is (0, 1), jog axis 1, which PictureAxis exchanges to 0, so the label is
    // "X+".
    const Delta d = JogDelta(arrow, rotate90, 1.0, cutJobAxes);
    if (d.dx == 0.0 && d.dy == 0.0)
        return wxString();
    const int jogAxis = d.dx != 0.0 ? 0 : 1;
    const double sign = jogAxis == 0 ? d.dx : d.dy;
    return wxString(PictureAxis(jogAxis, rotate90, cutJobAxes) == 0 ? "X" : "Y") +
           (sign > 0 ? wxString("+") : wxString::FromUTF8("\xe2\x88\x92"));
}

Arrow ArrowOfKey(int keyCode)
{
    switch (keyCode) {
    case 315: case 332: case 377:   // Up, keypad 8, keypad Up
        return Arrow::Up;
    case 317: case 326: case 379:   // Down, keypad 2, keypad Down
        return Arrow::Down;
    case 316: case 330: case 378:   // Right, keypad 6, keypad Right
        return Arrow::Right;
    case 314: case 328: case 376:   // Left, keypad 4, keypad Left
        return Arrow::Left;
    default:
        return Arrow::None;
    }
}

Arrow ArrowOfButton(int id)
{
    switch (id) {
    case 3002: return Arrow::Up;
    case 3003: return Arrow::Left;
    case 3005: return Arrow::Right;
    case 3006: return Arrow::Down;
    default: return Arrow::None;
    }
}

double ModeStep(int mode)
{
    switch (mode) {
    case 1: return 1.0;
    case 2: return 0.1;
    default: return 10.0;
    }
}

int NextMode(int mode)
{
    return (mode == 0 || mode == 1) ? mode + 1 : 0;
}

double KeyStep(int mode, bool shift, bool control, bool alt)
{
    if (shift)
        return 50.0;
    if (control)
        return 1.0;
    if (alt)
        return 0.1;
    return ModeStep(mode);
}

bool IsModeKey(int keyCode)
{
    return keyCode == 329 || keyCode == 305;
}

double ApplyChange(double value, double change, double tileSize, double limit)
{
    // Only an increase is held to the tile; a decrease passes whole. From 95 by 50 with tile 30
    // and limit 100, the change becomes 30 and the sum 125 ends at 100.
    if (change > 0 && tileSize > 0 && change >= tileSize)
        change = tileSize;
    double v = value + change;
    return v <= 0 ? 0.0 : v > limit ? limit : v;
}

void MediaLimits(const float rollSize[2], bool exchanged, double* maxX, double* maxY)
{
    auto limit = [](float size) { return size > 0 && size < kMaxJogMm ? double(size) : kMaxJogMm; };
    *maxX = limit(rollSize[exchanged ? 1 : 0]);
    *maxY = limit(rollSize[exchanged ? 0 : 1]);
}

double RampDistance(int64_t ms)
{
    if (ms <= 0)
        return 0.0;
    double t = double(ms);
    // Closed sum of the steps of milliseconds 1 to t, so no loop is needed: 1000 ms give 0.001 +
    // 8.991 = 8.992 mm.
    return t * 0.000001 + 0.000018 * t * (t - 1) / 2.0;
}

void Ramp::Press(int64_t nowMs)
{
    pressed = true;
    pressedAt = nowMs;
    advancedTo = 0;
    headAt = 0;
}

double Ramp::Advance(int64_t nowMs)
{
    if (!pressed)
        return 0.0;
    // A clock that steps back counts as no holding time, so the ramp never yields a negative
    // distance.
    int64_t held = std::max<int64_t>(0, nowMs - pressedAt);
    if (held <= advancedTo)
        return 0.0;
    // Taking the difference of two totals makes the distance independent of how the holding time
    // is split into ticks.
    double d = RampDistance(held) - RampDistance(advancedTo);
    advancedTo = held;
    return d;
}

bool Ramp::HeadDue(int64_t nowMs)
{
    if (!pressed)
        return false;
    int64_t held = nowMs - pressedAt;
    if (held - headAt < kHeadInterval)
        return false;
    // Counts from the actual time, not from the due time, so late ticks are not made up: a move at
    // 100 ms puts the next at 164 ms or later.
    headAt = held;
    return true;
}

bool HoldGoesOn(bool leftDown, bool pointerOnArrow, bool moved)
{
    return leftDown && pointerOnArrow && moved;
}

void Ramp::Release()
{
    pressed = false;
    advancedTo = 0;
    headAt = 0;
}

int64_t MinMoveInterval(int32_t deviceType, int32_t baud, bool closeCommunication)
{
    int64_t ms = 0;
    switch (deviceType) {
    case cPort::kSerial:
    case cPort::kSerialSilent: {
        // A move with its framing is well under 64 characters of 10 bits each.
        int32_t b = baud > 0 ? baud : 9600;
        // The division rounds up so the line is never given too little time: 640000 / 9600 gives
        // 67 ms. At 115200 baud the result is 6, and the floor of 50 applies.
        ms = std::max<int64_t>(50, (64 * 10 * 1000 + b - 1) / b);
        break;
    }
    case cPort::kUsb:
    case cPort::kGraphtecUsb:
        ms = 20;
        break;
    case cPort::kTcpIp:
        ms = 200;
        break;
    default:
        ms = 0;   // a file or no port takes what comes
        break;
    }
    // Opening and closing the port for every move takes its own time.
    if (closeCommunication)
        ms = std::max<int64_t>(ms, 200);
    return ms;
}

Device DeviceOf(cPlotter* plotter, bool cutJobAxes)
{
    // The callbacks hold the bare pointer, so the plotter must outlive the Device and any
    // Controller that keeps it.
    Device d;
    if (cutJobAxes)
        d.moveTo = [plotter](double px, double py) { plotter->MoveToRaw(px, py); };
    else
        d.moveTo = [plotter](double px, double py) { plotter->MoveTo(px, py); };
    d.drawTo = [plotter](double px, double py) { plotter->DrawTo(px, py); };
    d.beginJob = [plotter] { plotter->BeginJob(); };
    d.finishJob = [plotter] { plotter->FinishJob(); };
    d.rotated90 = [plotter] { return plotter->IsRotated90(); };
    d.sendNow = [plotter] { plotter->SendNow(); };
    d.failed = [plotter] { return plotter->HasCommError(); };
    return d;
}

Controller::Controller(Device dev, Options opt) : device(std::move(dev)), options(opt) {}

void Controller::SetPosition(double nx, double ny)
{
    if (failed)
        return;
    // Starting from 0 with no tile size uses ApplyChange purely as a clamp to 0..maxX.
    x = ApplyChange(0.0, nx, 0.0, options.maxX);
    y = ApplyChange(0.0, ny, 0.0, options.maxY);
}

bool Controller::ApplyArrow(Arrow arrow, double s, double tileX, double tileY)
{
    if (failed)
        return false;
    const bool rot = device.rotated90 && device.rotated90();
    const Delta d = JogDelta(arrow, rot, s, options.cutJobAxes);
    const double ox = x, oy = y;
    x = ApplyChange(x, d.dx, tileX, options.maxX);
    y = ApplyChange(y, d.dy, tileY, options.maxY);
    return x != ox || y != oy;
}

void Controller::Reset(int64_t nowMs)
{
    x = 0.0;
    y = 0.0;
    sentValid = false;
    Send(nowMs);
}

void Controller::RequestMove(int64_t nowMs)
{
    // With the jog timer the position just stays pending until the caller's next Tick.
    if (options.useJogTimer)
        return;
    Tick(nowMs);
}

void Controller::Tick(int64_t nowMs)
{
    // The port may let window events run during a send, so a timer can arrive here in the middle
    // of one; the move then stays pending.
    if (!HasPendingMove() || sending)
        return;
    // The first move is exempt, because lastSendMs means nothing before it.
    if (anySent && nowMs - lastSendMs < options.minInterval)
        return;
    Send(nowMs);
}

void Controller::Flush()
{
    // No clock is handed in, so the earliest time the interval allows is recorded as the send
    // time.
    if (HasPendingMove() && !sending)
        Send(lastSendMs + options.minInterval);
}

void Controller::Send(int64_t nowMs)
{
    if (failed || sending)
        return;
    sending = true;
    // The position may change while the move is on its way; what went out is this one.
    const double tx = x, ty = y;
    // Each step is checked on its own: with CloseCommunication the port opens again for the next
    // one and forgets an earlier failure.
    bool lost = false;
    // After the first failure the remaining steps are skipped, so a later step cannot hide it.
    auto step = [&](const std::function<void()>& op) {
        if (lost || !op)
            return;
        op();
        lost = device.failed && device.failed();
    };
    if (options.closeCommunication)
        step(device.finishJob);
    step([&] {
        if (device.moveTo)
            device.moveTo(tx, ty);
    });
    if (options.forceMove && device.drawTo) {
        // A 1 mm stroke from where the head now stands along the axis that carries Y.
        const bool rot = device.rotated90 && device.rotated90();
        // drawTo takes device order, unlike moveTo. At (10, 20) the stroke ends at (10, 21), or at
        // (21, 10) when the axes are exchanged; the move after it brings the head back to the
        // recorded position.
        step([&] {
            if (rot || options.cutJobAxes)
                device.drawTo(tx, ty + 1.0);
            else
                device.drawTo(ty + 1.0, tx);
        });
        step([&] {
            if (device.moveTo)
                device.moveTo(tx, ty);
        });
    }
    if (options.closeCommunication)
        step(device.beginJob);
    step(device.sendNow);
    sending = false;
    anySent = true;
    lastSendMs = nowMs;
    ++movesSent;
    if (lost) {
        failed = true;
        // Falls back to the last position the cutter took, so the fields do not show a place the
        // head never reached.
        x = sentValid ? sentX : 0.0;
        y = sentValid ? sentY : 0.0;
        return;
    }
    sentValid = true;
    // Records what went out rather than x and y: a position changed during the send still differs
    // and remains pending.
    sentX = tx;
    sentY = ty;
}

namespace {
// The first occurrence of what that is not the tail of a longer number.
size_t FindStep(const wxString& text, const wxString& what)
{
    size_t from = 0;
    while (true) {
        size_t at = text.find(what, from);
        if (at == wxString::npos)
            return at;
        if (at == 0)
            return at;
        wxUniChar before = text[at - 1];
        // Looking for "1 mm" in "0.1 mm" hits the tail after the point, so the search resumes one
        // character further on.
        if (!(before == '.' || before == ',' || (before >= '0' && before <= '9')))
            return at;
        from = at + 1;
    }
}
}  // namespace

wxString JogInfoText(const wxString& text, const wxString& unitName, double unitFactor, int decimals, bool spaced)
{
    if (unitName != "inch" || unitFactor <= 0)
        return text;
    wxString out = text;
    const struct { const char* number; double mm; } steps[] = {{"10", 10.0}, {"50", 50.0}, {"1", 1.0}, {"0.1", 0.1}};
    for (const auto& s : steps) {
        const wxString what = wxString(s.number) + (spaced ? " mm" : "mm");
        size_t at = FindStep(out, what);
        if (at == wxString::npos)
            continue;
        // The factor is millimetres per unit: with 25.4 and two decimals, "10 mm" becomes "0.39
        // inch". The new text holds no "mm", so later steps cannot match it.
        wxString value = wxString::FromCDouble(s.mm / unitFactor, decimals) + " " + unitName;
        out.replace(at, what.length(), value);
    }
    return out;
}

}  // namespace jog
