// Rules of jogging the cutter head by hand, without any window: the direction of each arrow
// (button or key), the step of a key, the press-and-hold ramp, how often a link may receive a
// move, and the controller that keeps the head position and sends the head-move sequence.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>

class cPlotter;

namespace jog {

// No position lies further than 100 m from the origin, whatever the roll's size says.
constexpr double kMaxJogMm = 100000.0;
// A roll the page feeds have used up still lets the head move this far along it (a size of 0 would
// read as a roll of no known size).
constexpr double kLeastMediaLeft = 0.1;

// The four arrows. An arrow key and the arrow button with the same picture move the head the
// same way.
enum class Arrow { None, Up, Left, Right, Down };

struct Delta {
    double dx = 0.0;
    double dy = 0.0;
};

// The change of (X, Y) for an arrow by distance s, with the user option Rotate90 set or clear.
Delta ArrowDelta(Arrow arrow, bool rotate90, double s);

// The change of the jog's (X, Y) for an arrow as a controller applies it: with cutJobAxes X and Y are
// the device's axes, so without Rotate90 the picture's direction lands exchanged.
Delta JogDelta(Arrow arrow, bool rotate90, double s, bool cutJobAxes);

// The axis of the side panel's cutter picture (0 "X", 1 "Y") along which a jog axis (0 X, 1 Y)
// moves the head. The picture names the cut job's axes, X on the device's first axis; the jog's
// own X is the device's second axis when Rotate90 is clear (unless it uses the cut job's axes).
int PictureAxis(int jogAxis, bool rotate90, bool cutJobAxes = false);
// An arrow named as the picture names where it moves the head: "X+", "X-", "Y+" or "Y-" (the
// minus sign a real one); empty for no arrow.
wxString ArrowLabel(Arrow arrow, bool rotate90, bool cutJobAxes = false);

// The arrow of a key code (the arrow keys and the keypad's 8, 4, 6, 2 and its arrows).
Arrow ArrowOfKey(int keyCode);
// The arrow of a jog button id (3002 up, 3003 left, 3005 right, 3006 down).
Arrow ArrowOfButton(int id);

// Step of a field's mode: 0 10 mm, 1 1 mm, 2 0.1 mm.
double ModeStep(int mode);
// The mode after keypad 5 or Clear: 10 mm, 1 mm, 0.1 mm and back to 10 mm.
int NextMode(int mode);
// The step of one key press; modifiers change only this press: Shift 50 mm, Control 1 mm,
// Alt 0.1 mm, first match wins; no modifier gives the mode's step.
double KeyStep(int mode, bool shift, bool control, bool alt);
// True for the keys that cycle the mode when released (keypad 5, Clear).
bool IsModeKey(int keyCode);

// Adds a change to one coordinate: a coordinate of 0 or less becomes 0, one beyond limit becomes
// limit. An increase is held to the tile size of that axis when the tile size is above 0.
double ApplyChange(double value, double change, double tileSize, double limit = kMaxJogMm);

// Distance covered by the press-and-hold ramp after t milliseconds of holding: the k-th
// millisecond moves 0.000001 + (k - 1) x 0.000018 mm, so the speed grows linearly.
double RampDistance(int64_t ms);

// The ramp of one held button, by the clock rather than by timer ticks, so the speed is the same
// however often the toolkit's timer fires.
class Ramp {
public:
    void Press(int64_t nowMs);
    // The distance to add since the previous call while pressed; 0 when not pressed.
    double Advance(int64_t nowMs);
    // True every kHeadInterval milliseconds of holding: the head follows the fields then.
    bool HeadDue(int64_t nowMs);
    void Release();
    bool IsPressed() const { return pressed; }

    static constexpr int64_t kHeadInterval = 64;
    // How often a held button looks at the clock. The ramp goes by the clock, so a slower tick
    // moves the head as fast; a faster one would leave the window no time for its own events.
    static constexpr int kTickMs = 16;

private:
    bool pressed = false;
    int64_t pressedAt = 0;
    int64_t advancedTo = 0;   // ms of holding already covered
    int64_t headAt = 0;       // ms of holding at the last head move
};

// Whether a held arrow goes on: only while the left button is down with the pointer on the arrow,
// and while the head can still move that way.
bool HoldGoesOn(bool leftDown, bool pointerOnArrow, bool moved);

// How far the head may go on each axis of a jog: the roll's size on the device's axis that carries
// it ("RollSizeX" lies along the device's first axis, "RollSizeY" along its second), 100 m at most or
// when the size is not known. exchanged: X is the device's second axis (the jog's own axes without
// Rotate90).
void MediaLimits(const float rollSize[2], bool exchanged, double* maxX, double* maxY);

// The shortest time between two head moves a link can carry, by port kind ("DeviceType"),
// its baud rate for a serial line, and whether each move opens and closes the port.
int64_t MinMoveInterval(int32_t deviceType, int32_t baud, bool closeCommunication);

// What a head move does to the cutter; the dialog hands in a cutter, tests a recorder.
struct Device {
    std::function<void(double, double)> moveTo;   // tool-up move to (X, Y) in the jog's axes
    std::function<void(double, double)> drawTo;   // tool-down line, device axis order
    std::function<void()> beginJob;
    std::function<void()> finishJob;
    std::function<bool()> rotated90;
    std::function<void()> sendNow;                 // what was sent reaches the cutter now
    std::function<bool()> failed;                  // the cutter did not take what was sent
};
// cutJobAxes: X and Y are the device's first and second axis, as the cut job uses them whatever
// Rotate90 says; otherwise the two are exchanged for the device when Rotate90 is clear.
Device DeviceOf(cPlotter* plotter, bool cutJobAxes = false);

// The head position of a jog dialog and the sending of it.
//
// Every change of the position asks for a head move. A move is sent at once when the link may
// take one (see MinMoveInterval) and the driver does not want its moves on the jog timer;
// otherwise it waits for the next Tick. A move is sent only when the position differs from the
// one last sent. The forced tool-down stroke of ForceMove is always made at the position the head
// has just been moved to, never from the old position to the new one. Each move reaches the cutter
// when it is made (Device::sendNow). Once the cutter fails to take a move nothing more is sent, and
// the position goes back to the last one the cutter took.
class Controller {
public:
    struct Options {
        bool useJogTimer = false;
        bool forceMove = false;
        bool closeCommunication = false;
        int64_t minInterval = 0;   // ms between two head moves
        // X along the device's first axis, Y along its second, whatever Rotate90 says; the arrows
        // still move the head the way their pictures show.
        bool cutJobAxes = false;
        // The media's end on each axis (see MediaLimits): the head is never sent past it.
        double maxX = kMaxJogMm;
        double maxY = kMaxJogMm;
    };
    Controller(Device device, Options options);

    double X() const { return x; }
    double Y() const { return y; }
    // The farthest position on an axis (0 X, 1 Y).
    double Limit(int axis) const { return axis == 0 ? options.maxX : options.maxY; }
    // Sets the position, held to the media, without asking for a move.
    void SetPosition(double nx, double ny);
    // Applies an arrow by s millimetres with the clamp and tile limits; no move is asked for.
    // False when the position could not change that way (at 0, or at the media's end).
    bool ApplyArrow(Arrow arrow, double s, double tileX, double tileY);

    // The dialog opened: (0, 0) is sent at once, whatever was sent before.
    void Reset(int64_t nowMs);
    // The position changed (or a key wants the head where the fields are).
    void RequestMove(int64_t nowMs);
    // Timer: sends a waiting move when the link may take it.
    void Tick(int64_t nowMs);
    // Closing: sends the last position when it was not sent yet, without waiting.
    void Flush();

    bool HasPendingMove() const { return !failed && (!sentValid || sentX != x || sentY != y); }
    int MovesSent() const { return movesSent; }
    // The cutter did not take a move; X and Y are the last position it took ((0, 0) when none).
    bool CutterFailed() const { return failed; }
    // A move reached the cutter.
    bool AnyTaken() const { return sentValid; }
    // The two switches of the head-move sequence, from the next move on.
    void SetForceMove(bool on) { options.forceMove = on; }
    void SetCloseCommunication(bool on) { options.closeCommunication = on; }
    const Options& GetOptions() const { return options; }

private:
    void Send(int64_t nowMs);

    Device device;
    Options options;
    bool failed = false;
    bool sending = false;   // a move is on its way (the port may let the windows paint meanwhile)
    double x = 0.0, y = 0.0;
    bool sentValid = false;
    double sentX = 0.0, sentY = 0.0;
    bool anySent = false;
    int64_t lastSendMs = 0;
    int movesSent = 0;
};

// Language text 46 for the display unit: with "inch" the step texts "10 mm", "50 mm", "1 mm"
// and "0.1 mm" become the step in inch, each at its first occurrence; other units leave it. The
// jog-to-mark instructions write the steps without the blank ("10mm"): spaced false.
wxString JogInfoText(const wxString& text, const wxString& unitName, double unitFactor, int decimals,
                     bool spaced = true);

}  // namespace jog
