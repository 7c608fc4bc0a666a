// Rules of the set-up dialogs that need no window.
#include "settings/SetupDialogRules.h"
#include "document/cDocument.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>

namespace setup {

// A unit outside 0 to 2 counts as millimetres, here and in UnitMillimetres; the two must agree,
// since RoundToDisplay combines them.
int DisplayDecimals(int unit)
{
    switch (unit) {
    case 1: return 3;
    case 2: return 4;
    default: return 2;
    }
}

double UnitMillimetres(int unit)
{
    switch (unit) {
    case 1: return 10.0;
    case 2: return 25.4;
    default: return 1.0;
    }
}

// The result is still millimetres, but only values the field can show. With inches, 10 mm is
// 0.39370..., shown as 0.3937, and comes back as 9.99998 mm.
double RoundToDisplay(double mm, int unit)
{
    if (!std::isfinite(mm))
        return 0.0;
    const double f = UnitMillimetres(unit);
    return RoundDecimals(mm / f, DisplayDecimals(unit)) * f;
}

void NormaliseTiling(TilingValues& v)
{
    // Written as "not above 0" so that NaN is also turned into 0.
    if (!(v.weedFrame > 0))
        v.weedFrame = 0;
    // Runs after weedFrame is cleaned: a weedFrame of -1 becomes 0 first and then pulls a
    // temporary distance of 2 down to 0 as well.
    if (v.tempWeedFrame > v.weedFrame)
        v.tempWeedFrame = v.weedFrame;
    if (!(v.mountingFrame > 0))
        v.mountingFrame = 0;
}

// Tile sizes are tested first because the overlap limits depend on them. The negated comparisons
// refuse NaN too. With a 100 mm wide tile, an x overlap of 99 passes and 100 returns 3.
int CheckTiling(const TilingValues& v)
{
    for (int i = 0; i < 2; ++i)
        if (!(v.segmSize[i] > 0) || !std::isfinite(v.segmSize[i]))
            return 1 + i;
    for (int i = 0; i < 2; ++i)
        if (!(v.overlap[i] >= 0) || !(v.overlap[i] < v.segmSize[i]))
            return 3 + i;
    return 0;
}

bool TilesNeedRebuild(float artW, float artH, const TilingValues& opened, const TilingValues& taken)
{
    if (artW > taken.segmSize[0] || artH > taken.segmSize[1])
        return true;
    for (int i = 0; i < 2; ++i)
        if (opened.segmSize[i] != taken.segmSize[i] || opened.overlap[i] != taken.overlap[i])
            return true;
    // The mounting distance counts only while the frame is in use: changing it from 5 to 10 with
    // the frame off in both sets keeps the tiles.
    return opened.useMountingFrame != taken.useMountingFrame ||
           (taken.useMountingFrame && opened.mountingFrame != taken.mountingFrame);
}

std::pair<long, long> TileColumnTexts(bool rotate90)
{
    return rotate90 ? std::pair<long, long>{85, 86} : std::pair<long, long>{86, 85};
}

// w and h keep the exact original size, while nw and nh start as the rounded values the fields
// show. An artwork width of 0 gives a ratio of 0 instead of a division by zero.
MetricModel::MetricModel(double w_, double h_, double natural, double artwork, bool selectionMode, int unit_)
    : w(w_), h(h_), N(natural), A(artwork), ratio(artwork != 0 ? natural / artwork : 0), selection(selectionMode),
      unit(unit_), nw(RoundToDisplay(w_, unit_)), nh(RoundToDisplay(h_, unit_))
{
    UpdatePercents(true, true);
}

wxString MetricModel::FormatPercent(double p)
{
    return wxString::Format("%.1f", std::isfinite(p) ? p : 0.0);
}

// Works from the original w and h, so rounding does not pile up over repeated entries. With a 100
// x 50 selection, a typed width of 60 gives a height of 30. Outside selection mode the two sizes
// stay independent.
void MetricModel::KeepAspect(bool fromWidth)
{
    if (!selection)
        return;
    if (fromWidth)
        nh = w != 0 ? RoundToDisplay(nw * (h / w), unit) : 0;
    else
        nw = h != 0 ? RoundToDisplay(nh * (w / h), unit) : 0;
}

// The flags spare a percentage that has just been typed. A new width of 0 sets the selection
// percentage to 0 but leaves the natural one at its last value, as the second condition then
// fails.
void MetricModel::UpdatePercents(bool writeSelection, bool writeNatural)
{
    if (writeSelection)
        selPercent = (nw != 0 && w != 0) ? 100.0 * nw / w : 0.0;
    if (writeNatural && nw != 0 && w != 0 && N != 0)
        natPercent = 100.0 * A * nw / (w * N);
}

void MetricModel::TypeWidth(double v)
{
    nw = RoundToDisplay(v, unit);
    KeepAspect(true);
    UpdatePercents(true, true);
}

void MetricModel::TypeHeight(double v)
{
    nh = RoundToDisplay(v, unit);
    KeepAspect(false);
    UpdatePercents(true, true);
}

void MetricModel::TypeSelectionPercent(double p)
{
    selPercent = std::isfinite(p) ? p : 0.0;
    nw = RoundToDisplay(w * (selPercent / 100.0), unit);
    KeepAspect(true);
    // The typed percentage is not recomputed: the rounded width could turn it into a slightly
    // different number under the user's cursor.
    UpdatePercents(false, true);
}

void MetricModel::TypeNaturalPercent(double p)
{
    natPercent = std::isfinite(p) ? p : 0.0;
    // The width follows the selection percentage as it is shown, to one decimal.
    selPercent = std::strtod(FormatPercent(natPercent * ratio).utf8_str(), nullptr);
    nw = RoundToDisplay(w * (selPercent / 100.0), unit);
    KeepAspect(true);
}

// Never returns 0 or a negative factor, so a width typed as -5 leaves the artwork at its size.
double ScaleFactor(double newWidth, double oldWidth)
{
    if (newWidth == 0 || oldWidth == 0)
        return 1.0;
    double f = newWidth / oldWidth;
    return std::isfinite(f) && f > 0 ? f : 1.0;
}

// The ratio is width over height. With the fallback of 0.1, a width of 5 gives a height of 50.
double PartnerSize(double value, double ratio, bool divide)
{
    if (!std::isfinite(ratio) || ratio == 0)
        ratio = 0.1;
    double r = divide ? value / ratio : value * ratio;
    return std::isfinite(r) ? r : 0.0;
}

void NaturalSize(const float fileRange[4], float out[2])
{
    // A point is 1/72 inch, so a range 72 points wide gives 25.4 mm. Elements 0 and 1 are the low
    // corner, 2 and 3 the high one.
    out[0] = float((fileRange[2] - fileRange[0]) * 25.4 / 72.0);
    out[1] = float((fileRange[3] - fileRange[1]) * 25.4 / 72.0);
}

int64_t JobNumberOnOpen(int64_t stored, const wxString& jobText2)
{
    return jobText2.empty() ? stored + 1 : stored;
}

int64_t ParseJobNumber(const wxString& text)
{
    int64_t n = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9')
            break;
        // Stops before n * 10 + 9 could pass INT64_MAX; the digits left over are ignored. "12a"
        // gives 12, and " 12" gives 0.
        if (n > (INT64_MAX - 9) / 10)
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}

uint64_t WithImportBit(uint64_t flags, uint64_t bit, bool on)
{
    return on ? (flags | bit) : (flags & ~bit);
}

namespace {

bool IsIpv4(const wxString& s)
{
    int parts = 0;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = i;
        int value = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 3)
            value = value * 10 + int(s[j++] - '0');
        if (j == i || value > 255 || (j - i > 1 && s[i] == '0'))
            return false;
        ++parts;
        if (j == s.size())
            break;
        if (s[j] != '.')
            return false;
        i = j + 1;
        if (i == s.size())
            return false;
    }
    return parts == 4;
}

bool IsIpv6(const wxString& s)
{
    if (s.size() < 2 || s.size() > 45)
        return false;
    int groups = 0, doubles = 0;
    size_t i = 0;
    if (s.StartsWith("::")) {
        doubles = 1;
        i = 2;
        if (i == s.size())
            return true;
    } else if (s[0] == ':') {
        return false;
    }
    while (i < s.size()) {
        size_t j = i;
        // Characters outside ASCII are replaced by 0, since isxdigit is defined only for unsigned
        // char values and EOF.
        while (j < s.size() && std::isxdigit(int(s[j].GetValue() < 128 ? s[j].GetValue() : 0)) && j - i < 4)
            ++j;
        if (j == i)
            return false;
        // An IPv4 tail ("::ffff:192.0.2.1") counts as two groups.
        if (j < s.size() && s[j] == '.') {
            if (!IsIpv4(s.Mid(i)))
                return false;
            groups += 2;
            break;
        }
        ++groups;
        if (j == s.size())
            break;
        if (s[j] != ':')
            return false;
        if (j + 1 < s.size() && s[j + 1] == ':') {
            if (++doubles > 1)
                return false;
            i = j + 2;
            if (i == s.size())
                break;
        } else {
            i = j + 1;
            if (i == s.size())
                return false;
        }
    }
    // "::" stands for at least one group, so at most seven others may be written beside it;
    // without it all eight are needed.
    return doubles ? groups < 8 : groups == 8;
}

bool IsHostName(const wxString& s)
{
    if (s.empty() || s.size() > 253)
        return false;
    size_t label = 0;
    bool allDigits = true;
    for (size_t i = 0; i < s.size(); ++i) {
        wxUniChar c = s[i];
        if (c == '.') {
            if (label == 0 || s[i - 1] == '-')
                return false;
            label = 0;
            continue;
        }
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        // ++label counts the character only after the earlier tests passed; the 64th character of
        // a label is refused here.
        if (!ok || (label == 0 && c == '-') || ++label > 63)
            return false;
        if (!(c >= '0' && c <= '9') && c != '.')
            allDigits = false;
    }
    // Numbers and dots alone are an address, and that one failed the address test.
    return !allDigits && s.Last() != '-';
}

} // namespace

bool IsValidHost(const wxString& host)
{
    return IsIpv4(host) || IsIpv6(host) || IsHostName(host);
}

bool IsValidPort(const wxString& port)
{
    if (port.empty() || port.size() > 5)
        return false;
    // Five digits at most keep v at 99999 or less, so it cannot overflow.
    long v = 0;
    for (wxUniChar c : port) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    return v >= 1 && v <= 65535;
}

} // namespace setup
