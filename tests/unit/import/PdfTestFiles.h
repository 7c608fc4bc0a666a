// PDF files written a few objects at a time, the way a program that saves PDF writes them: each
// section ends with its cross-reference table or stream and a trailer, and an update's section
// names the section before it. Objects can be packed into object streams. Beside them, what
// Ghostscript makes of a file: its box and the colour it paints at a point.
#pragma once
#include "EpsTestSupport.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pdftest {

class PdfBuilder {
public:
    explicit PdfBuilder(const std::string& header = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n") : out(header) {}

    PdfBuilder& Object(int n, const std::string& value)
    {
        Note(n, {1, out.size(), 0});
        out += std::to_string(n) + " 0 obj\n" + value + "\nendobj\n";
        return *this;
    }
    PdfBuilder& Stream(int n, const std::string& dict, const std::string& data)
    {
        return Object(n, "<<" + dict + "/Length " + std::to_string(data.size()) + ">>\nstream\n" + data +
                             "\nendstream");
    }
    // The objects packed, in this order, into object stream n.
    PdfBuilder& Packed(int n, const std::vector<std::pair<int, std::string>>& objects)
    {
        std::string index, body;
        for (size_t i = 0; i < objects.size(); ++i) {
            index += std::to_string(objects[i].first) + " " + std::to_string(body.size()) + " ";
            body += objects[i].second + "\n";
        }
        index += "\n";
        Stream(n, "/Type/ObjStm/N " + std::to_string(objects.size()) + "/First " + std::to_string(index.size()),
               index + body);
        for (size_t i = 0; i < objects.size(); ++i)
            Note(objects[i].first, {2, size_t(n), int(i)});
        return *this;
    }
    // Ends the section with a cross-reference table and its trailer.
    PdfBuilder& EndWithTable(int root, const std::string& extra = std::string())
    {
        const size_t at = out.size();
        out += "xref\n";
        if (prev < 0)
            out += "0 1\n0000000000 65535 f \n";
        for (const auto& e : section) {
            char line[32];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", e.second.a);
            out += std::to_string(e.first) + " 1\n" + line;
        }
        out += "trailer\n<</Size " + std::to_string(size) + "/Root " + std::to_string(root) + " 0 R" + Prev() + extra +
               ">>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
        Next(at);
        return *this;
    }
    // Ends the section with a cross-reference stream (object xref), which is its trailer too.
    PdfBuilder& EndWithXrefStream(int xref, int root, const std::string& extra = std::string())
    {
        const size_t at = out.size();
        Note(xref, {1, at, 0});
        std::string data, index;
        auto entry = [&data](int type, size_t a, int b) {
            data += char(type);
            for (int s = 24; s >= 0; s -= 8)
                data += char((a >> s) & 0xff);
            data += char((b >> 8) & 0xff);
            data += char(b & 0xff);
        };
        if (prev < 0) {
            index += "0 1 ";
            entry(0, 0, 65535);
        }
        for (const auto& e : section) {
            index += std::to_string(e.first) + " 1 ";
            entry(e.second.type, e.second.a, e.second.b);
        }
        out += std::to_string(xref) + " 0 obj\n<</Type/XRef/W[1 4 2]/Index[" + index + "]/Size " +
               std::to_string(size) + "/Root " + std::to_string(root) + " 0 R" + Prev() + extra +
               "/Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" +
               std::to_string(at) + "\n%%EOF\n";
        Next(at);
        return *this;
    }
    const std::string& Bytes() const { return out; }

private:
    struct Entry {
        int type;      // 1: at an offset; 2: in an object stream
        size_t a;      // offset, or the object stream's number
        int b;         // place in the object stream
    };
    void Note(int n, Entry e)
    {
        section[n] = e;
        size = std::max(size, n + 1);
    }
    std::string Prev() const { return prev < 0 ? std::string() : "/Prev " + std::to_string(prev); }
    void Next(size_t at)
    {
        prev = long(at);
        section.clear();
    }

    std::string out;
    std::map<int, Entry> section;
    long prev = -1;
    int size = 1;
};

// Catalog 1, page tree 2 and page 3 of the given size whose content is stream 4; extra goes
// into the page's dictionary.
inline PdfBuilder OnePage(const std::string& content, const std::string& extra = std::string(),
                          const std::string& box = "0 0 200 200")
{
    PdfBuilder b;
    b.Object(1, "<</Type/Catalog/Pages 2 0 R>>")
        .Object(2, "<</Type/Pages/Kids[3 0 R]/Count 1>>")
        .Object(3, "<</Type/Page/Parent 2 0 R/MediaBox[" + box + "]/Contents 4 0 R" + extra + ">>")
        .Stream(4, "", content);
    return b;
}

// The first page as Ghostscript paints it at 72 dots per inch, with CMYK turned into RGB the
// plain way (1 - c - k) rather than through a colour profile. Empty when gs is missing.
class GhostscriptPicture {
public:
    explicit GhostscriptPicture(const std::string& path)
    {
        std::string ppm = path + ".ppm";
        std::string cmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -dUseFastColor -dFirstPage=1 -dLastPage=1 "
                          "-sDEVICE=ppmraw -r72 -sOutputFile='" + ppm + "' '" + path + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return;
        data = testenv::ReadFile(ppm);
        std::remove(ppm.c_str());
        // "P6", comment lines, width and height, the largest value, then the pixels.
        std::vector<long> header;
        size_t p = 0;
        while (header.size() < 4 && p < data.size()) {
            if (data[p] == '#') {
                while (p < data.size() && data[p] != '\n')
                    ++p;
            } else if (std::isspace(static_cast<unsigned char>(data[p]))) {
                ++p;
            } else {
                size_t q = p;
                while (q < data.size() && !std::isspace(static_cast<unsigned char>(data[q])))
                    ++q;
                header.push_back(data[p] == 'P' ? 0 : std::atol(data.substr(p, q - p).c_str()));
                p = q;
            }
        }
        if (header.size() == 4) {
            width = header[1];
            height = header[2];
            pixels = p + 1;
        }
    }
    // The colour at a point of the page, in points from its lower left corner; false off the page.
    bool At(int x, int y, uint8_t rgb[3]) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        const size_t at = pixels + size_t(((height - 1 - y) * width + x) * 3);
        if (at + 3 > data.size())
            return false;
        for (int i = 0; i < 3; ++i)
            rgb[i] = uint8_t(data[at + size_t(i)]);
        return true;
    }

private:
    std::string data;
    long width = 0, height = 0;
    size_t pixels = 0;
};

// The colour word of an object as the colour bar shows it: a filled object by its fill, any
// other by its stroke.
inline uint64_t ShownColour(const epstest::Obj& o)
{
    const bool filled = ((o.fill >> 24) & 0xff) == 2;
    return (filled ? o.fill : o.stroke) & 0xFFFFFFFF;
}

// Two colour words of the same kind whose red, green and blue differ by at most the tolerance.
inline bool SameColour(uint64_t a, uint64_t b, int tolerance)
{
    if ((a >> 24) != (b >> 24))
        return false;
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)) > tolerance)
            return false;
    return true;
}

inline uint64_t Word(const uint8_t rgb[3])
{
    return epstest::Rgb(rgb[0], rgb[1], rgb[2]);
}

}
