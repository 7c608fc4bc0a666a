// Basic types of the drawing program's plug-in interface: our own declarations of the few the
// export plug-in uses. Integer widths and four-character codes follow the host's binary interface.
#pragma once

#include <cstdint>

// The host's calling convention; plain C calls on this platform.
#define ASAPI

namespace ai {
using int16 = std::int16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
}

typedef ai::int32 ASErr;
typedef ASErr AIErr;
typedef unsigned char ASBoolean;

// Four ASCII characters packed into 32 bits, the first one in the most significant byte.
constexpr ai::uint32 FourCharCode(const char (&code)[5])
{
    return (ai::uint32(std::uint8_t(code[0])) << 24) | (ai::uint32(std::uint8_t(code[1])) << 16) |
           (ai::uint32(std::uint8_t(code[2])) << 8) | ai::uint32(std::uint8_t(code[3]));
}
constexpr ASErr FourCharError(const char (&code)[5]) { return ASErr(FourCharCode(code)); }

constexpr ASErr kNoErr = 0;
constexpr ASErr kCantHappenErr = FourCharError("CANT");
constexpr ASErr kUnhandledMsgErr = FourCharError("!MSG");
constexpr ASErr kOutOfMemoryErr = FourCharError("!MEM");
constexpr ASErr kBadParameterErr = FourCharError("PARM");
