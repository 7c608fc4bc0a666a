// The error the framework and the host's helpers throw: it carries the host's error code.
#pragma once

#include "host/ASTypes.h"

#include <exception>

namespace ai {

// Visible across libraries: the host and the plug-in must catch the same type.
class __attribute__((visibility("default"))) Error : public std::exception {
public:
    explicit Error(ASErr code) : code(code) {}
    operator ASErr() const { return code; }
    const char* what() const noexcept override { return "host error"; }

private:
    ASErr code;
};

}
