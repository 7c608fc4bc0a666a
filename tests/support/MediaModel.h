// The media under a cutter of the program's HP-GL definitions (absolute coordinates, ";" after
// each command): where each tool-down line lies on the media. A page feed ("PG") gives the cutter
// a new origin past everything the head reached since the last one. The lines read are grouped
// into pieces of work (a test pattern, a job); a piece lying over an earlier one is what a test
// looks for.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace media {

struct Piece {
    std::string what;
    bool drawn = false;
    // Device steps on the media: along the feed from the cutter's first origin, and across.
    double along0 = 0, along1 = 0, across0 = 0, across1 = 0;
    // The cutter's origin along the feed when the piece's first cut was made, steps.
    double origin = 0;
};

class Model {
public:
    // feedAxis: the device axis along which the media feeds (0 or 1).
    explicit Model(int feedAxis) : feed(feedAxis) {}

    // Reads a cutter's bytes; what they draw becomes a piece named what (none when nothing is drawn).
    void Read(const std::string& bytes, const std::string& what)
    {
        Piece p;
        p.what = what;
        std::size_t start = 0;
        while (start < bytes.size()) {
            // A command the stream broke off before its end (a link that failed) was not taken.
            std::size_t end = bytes.find(';', start);
            if (end == std::string::npos)
                break;
            Command(bytes.substr(start, end - start), p);
            start = end + 1;
        }
        if (p.drawn)
            pieces.push_back(p);
    }

    // The first piece that lies over an earlier one (by more than a step each way), described; empty
    // when none does. Pieces whose place the user or the cutter chose (their names begin with one of
    // skip) are left out.
    std::string Overlap(const std::vector<std::string>& skip = {}) const
    {
        auto skipped = [&](const Piece& p) {
            for (const std::string& s : skip)
                if (p.what.compare(0, s.size(), s) == 0)
                    return true;
            return false;
        };
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (skipped(pieces[i]))
                continue;
            for (std::size_t k = 0; k < i; ++k) {
                const Piece &a = pieces[i], &b = pieces[k];
                if (std::min(a.along1, b.along1) - std::max(a.along0, b.along0) > 1 &&
                    std::min(a.across1, b.across1) - std::max(a.across0, b.across0) > 1) {
                    std::ostringstream o;
                    o << a.what << " (along " << a.along0 << ".." << a.along1 << ", across " << a.across0 << ".."
                      << a.across1 << ") lies over " << b.what << " (along " << b.along0 << ".." << b.along1
                      << ", across " << b.across0 << ".." << b.across1 << ")";
                    return o.str();
                }
            }
        }
        return std::string();
    }

    // The cutter's current origin along the feed, steps from its first one.
    double Origin() const { return origin; }
    // The farthest the head went along the feed, steps from the cutter's first origin: a job's
    // feeds move it past the job's end, cuts or not.
    double FarthestHead() const { return farthestHead; }
    // Where the head stands, steps: along the feed from the cutter's first origin, and across.
    double HeadAlong() const { return origin + head[feed]; }
    double HeadAcross() const { return head[1 - feed]; }
    // The piece the head stands over by more than `margin` steps each way (a millimetre by default),
    // among the first `count` pieces; empty when none.
    std::string PieceUnderTheHead(std::size_t count, double margin = 40) const
    {
        const double along = HeadAlong(), across = HeadAcross();
        for (std::size_t i = 0; i < std::min(count, pieces.size()); ++i) {
            const Piece& p = pieces[i];
            if (along - p.along0 > margin && p.along1 - along > margin && across - p.across0 > margin &&
                p.across1 - across > margin)
                return p.what;
        }
        return std::string();
    }

    std::vector<Piece> pieces;

private:
    void Command(const std::string& c, Piece& p)
    {
        std::size_t i = 0;
        while (i < c.size() && (c[i] == '\n' || c[i] == '\r' || c[i] == ' '))
            ++i;
        if (c.size() < i + 2)
            return;
        const std::string name = c.substr(i, 2);
        const std::string rest = c.substr(i + 2);
        if (name == "PG") {
            origin += reached;
            reached = 0;
            head[0] = head[1] = 0;
            return;
        }
        if (name != "PU" && name != "PD")
            return;
        std::vector<double> numbers;
        const char* s = rest.c_str();
        while (*s) {
            char* end = nullptr;
            double v = std::strtod(s, &end);
            if (end == s)
                return;   // not a command of coordinates
            numbers.push_back(v);
            s = end;
            if (*s == ',')
                ++s;
        }
        for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) {
            const double to[2] = {numbers[k], numbers[k + 1]};
            if (name == "PD") {
                for (const double* q : {static_cast<const double*>(head), to}) {
                    const double along = origin + q[feed], across = q[1 - feed];
                    if (!p.drawn) {
                        p.origin = origin;
                        p.along0 = p.along1 = along;
                        p.across0 = p.across1 = across;
                        p.drawn = true;
                    }
                    p.along0 = std::min(p.along0, along);
                    p.along1 = std::max(p.along1, along);
                    p.across0 = std::min(p.across0, across);
                    p.across1 = std::max(p.across1, across);
                }
            }
            head[0] = to[0];
            head[1] = to[1];
            reached = std::max(reached, head[feed]);
            farthestHead = std::max(farthestHead, origin + head[feed]);
        }
    }

    int feed;
    double origin = 0;    // the cutter's origin along the feed, steps from its first one
    double reached = 0;   // the farthest the head went along the feed since that origin
    double head[2] = {0, 0};
    double farthestHead = 0;
};

} // namespace media
