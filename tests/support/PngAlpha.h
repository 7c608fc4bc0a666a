// Which pixels of a PNG picture are painted (not fully transparent): the pictures rsvg-convert
// writes, 8-bit RGBA (or RGB, gray, gray with alpha), not interlaced.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pngalpha {

// A default picture has no size and an empty alpha, so Painted answers false for every point of
// it; Read hands one back on failure.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;   // one byte a pixel, row by row from the top
    bool Painted(int x, int y) const
    {
        // The range checks come first, so alpha is never indexed for a point outside the picture;
        // such a point counts as unpainted.
        return x >= 0 && y >= 0 && x < width && y < height && alpha[size_t(y) * size_t(width) + size_t(x)] != 0;
    }
};

// The picture's alpha; an empty picture when the file cannot be read as such a PNG.
inline Picture Read(const std::string& path)
{
    Picture pic;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 8 || bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0)
        return pic;
    // Big-endian; the uint8_t casts keep bytes of 0x80 and up from sign-extending into the higher
    // ones.
    auto be32 = [&bytes](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    int depth = 0, colourType = 0, interlace = 0;
    std::string packed;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = be32(at);
        const std::string type = bytes.substr(at + 4, 4);
        // A chunk is 4 bytes of length, 4 of type, the data and a 4-byte CRC, which is not checked
        // here.
        if (at + 12 + length > bytes.size())
            return Picture();
        const size_t data = at + 8;
        if (type == "IHDR") {
            pic.width = int(be32(data));
            pic.height = int(be32(data + 4));
            depth = uint8_t(bytes[data + 8]);
            colourType = uint8_t(bytes[data + 9]);
            interlace = uint8_t(bytes[data + 12]);
        } else if (type == "IDAT") {
            // The IDAT chunks carry pieces of one zlib stream, so they are joined before
            // inflating.
            packed.append(bytes, data, length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    // Any other colour type, such as palette (3), gets 0 channels and is refused below.
    const int channels = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 0 ? 1 : 0;
    if (depth != 8 || channels == 0 || interlace != 0 || pic.width <= 0 || pic.height <= 0)
        return Picture();
    const size_t stride = size_t(pic.width) * size_t(channels);
    // Each row is led by its filter byte: 2 x 2 RGBA has stride 8 and inflates to 18 bytes.
    std::vector<uint8_t> raw((stride + 1) * size_t(pic.height));
    uLongf size = uLongf(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) != Z_OK ||
        size != raw.size())
        return Picture();
    std::vector<uint8_t> row(stride), prior(stride, 0);
    // Stays 255 where the colour type has no alpha channel, so the whole picture is painted.
    pic.alpha.assign(size_t(pic.width) * size_t(pic.height), 255);
    const size_t bpp = size_t(channels);
    for (int y = 0; y < pic.height; ++y) {
        const uint8_t* line = &raw[size_t(y) * (stride + 1)];
        const int filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // Left, above and above-left bytes, already unfiltered; zero beyond the left edge and
            // above the first row.
            const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
            int v = line[i + 1];
            switch (filter) {
            case 1: v += a; break;
            case 2: v += b; break;
            case 3: v += (a + b) / 2; break;
            case 4: {
                // Paeth: a=50, b=60, c=52 give p=58 and distances 8, 2, 6, so b is added. Ties go
                // to a, then b.
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default: break;
            }
            // Sums wrap modulo 256, as the filters require: 200 + 100 is stored as 44.
            row[i] = uint8_t(v);
        }
        if (channels == 4 || channels == 2)
            for (int x = 0; x < pic.width; ++x)
                pic.alpha[size_t(y) * size_t(pic.width) + size_t(x)] = row[size_t(x) * bpp + bpp - 1];
        prior = row;
    }
    return pic;
}

} // namespace pngalpha
