// The commands of an HP-GL stream as a cutter reads them: each ended by ";", its two letters and
// the whole numbers after them (the pairs of PU and PD).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace guitest {

struct HpglCommand {
    std::string op;
    std::vector<long> numbers;
};

inline std::vector<HpglCommand> HpglCommands(const std::string& bytes)
{
    std::vector<HpglCommand> commands;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find(';', at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string text = bytes.substr(at, end - at);
        at = end + 1;
        HpglCommand c;
        c.op = text.substr(0, 2);
        for (const char* p = text.c_str() + std::min<std::size_t>(2, text.size()); *p;) {
            char* next = nullptr;
            const long v = std::strtol(p, &next, 10);
            if (next == p) {
                ++p;
                continue;
            }
            c.numbers.push_back(v);
            p = next;
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

} // namespace guitest
