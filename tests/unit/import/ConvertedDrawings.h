// Drawings written here as SVG and saved by the real programs: Inkscape and rsvg-convert (EPS
// and PDF through cairo) and Ghostscript's eps2write (from Inkscape's PDF). Each converter is
// skipped where it is not installed.
#pragma once
#include "EpsTestSupport.h"

#include <wx/filefn.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace epstest {

enum class Tool { Inkscape, Rsvg, Ghostscript };

inline const char* ToolName(Tool t)
{
    return t == Tool::Inkscape ? "inkscape" : t == Tool::Rsvg ? "rsvg-convert" : "eps2write";
}

// The converter and Ghostscript (which every comparison needs) are installed.
inline bool HaveTool(Tool t)
{
    const char* bin = t == Tool::Rsvg ? "/usr/bin/rsvg-convert" : "/usr/bin/inkscape";
    return wxFileExists(bin) && wxFileExists("/usr/bin/gs");
}

// The file the tool writes from this drawing ("eps" or "pdf"; Ghostscript always writes EPS from
// Inkscape's PDF); empty when it wrote none.
inline std::string Convert(Tool tool, const std::string& svg, const std::string& format)
{
    std::string in = WriteTemp("drawing.svg", svg);
    std::string base = in.substr(0, in.size() - 4);
    std::string out = base + "." + (tool == Tool::Ghostscript ? std::string("eps") : format);
    std::string made = tool == Tool::Ghostscript ? base + ".pdf" : out;
    std::string type = tool == Tool::Ghostscript ? "pdf" : format;
    std::string cmd = tool == Tool::Rsvg
                          ? "rsvg-convert -f " + type + " -o '" + made + "' '" + in + "' >/dev/null 2>&1"
                          : "inkscape '" + in + "' --export-type=" + type + " --export-filename='" + made +
                                "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 || !wxFileExists(wxString::FromUTF8(made)))
        return std::string();
    if (tool == Tool::Ghostscript) {
        cmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=eps2write -sOutputFile='" + out + "' '" + made +
              "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0 || !wxFileExists(wxString::FromUTF8(out)))
            return std::string();
    }
    return out;
}

inline std::string Base64(const std::string& bytes)
{
    static const char abc[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            v |= uint32_t(uint8_t(bytes[i + 2]));
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[v & 63] : '=';
    }
    return out;
}

// A photo-like picture: noise compresses badly, so its data written as text holds every
// character, brackets, digits and operator names included.
inline std::string NoisePngDataUri(int w, int h)
{
    std::string raw;
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y) {
        raw += char(0);
        for (int x = 0; x < w * 3; ++x) {
            state = state * 1103515245u + 12345u;
            raw += char(state >> 23);
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(packedSize);
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        std::string td = type + data;
        return be32(uint32_t(data.size())) + td +
               be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(td.data()), uInt(td.size()))));
    };
    std::string ihdr = be32(uint32_t(w)) + be32(uint32_t(h)) + std::string{8, 2, 0, 0, 0};
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", packed) +
                      chunk("IEND", std::string());
    return "data:image/png;base64," + Base64(png);
}

inline std::string Svg(const std::string& size, const std::string& body)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " + size + ">" +
           body + "</svg>";
}

}
