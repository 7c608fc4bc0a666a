// The media-size query: asks the cutter for the loaded media and reads its reply into the
// document's roll size.
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <wx/utils.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Field i as a base-10 integer, read as C reads it: its digits, whatever follows them (a decimal
// part, the terminator that ends the answer) left aside. False when it is missing or does not
// begin with a number.
bool Integer(const std::vector<std::string>& fields, std::size_t i, long* value)
{
    if (i >= fields.size())
        return false;
    const char* text = fields[i].c_str();
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text, &end, 10);
    return end != text && errno != ERANGE;
}

double Real(const std::string& field)
{
    return cXmlStore::ParseDouble(wxString::FromAscii(field.c_str()));
}

// A roll the cutter can report: a length and a width of some size.
bool UsableSize(double width, double length)
{
    return std::isfinite(width) && std::isfinite(length) && width > 0 && length > 0;
}

// The media reply has come whole at its line end or at the ";" that ends an HP-GL answer, or (a
// Mutoh cutter's) at the "%" that closes its fields.
bool MediaReplyWhole(const wxString& reply)
{
    if (cPort::LineEnded(reply) || reply.find(';') != wxString::npos)
        return true;
    const std::size_t fields = reply.find_first_not_of('%');
    return fields != wxString::npos && reply.find('%', fields) != wxString::npos;
}

}  // namespace

bool cPlotter::CanPollMediaSize()
{
    if (outputHardclip.empty() || !port || port->IsPrinter())
        return false;
    if (port->IsSerial() || port->IsUsbPort())
        return true;
    for (const char* model : {"GX-24", "GX-300", "GX-400", "GX-500", "CX-300", "CX-400", "CX-500"})
        if (ModelNameContains(model))
            return true;
    return false;
}

wxString cPlotter::ReadWholeReply(bool (*whole)(const wxString&))
{
    if (!port)
        return wxString();
    bool errorBefore = port->HasError();
    wxString reply = port->ReadReply(whole);
    // The wait for a further piece that never came is no failure of the line.
    if (!reply.empty() && !errorBefore && port->HasError())
        port->ClearError();
    return reply;
}

std::vector<std::string> cPlotter::SplitReplyFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::string field;
    for (char c : text) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty())
        fields.push_back(field);
    return fields;
}

bool cPlotter::ParseMediaReply(const wxString& reply, double* width, double* length) const
{
    std::string text(reply.mb_str(wxConvISO8859_1));
    if (ModelNameContains("Mutoh Ultima")) {
        if (text.size() > 511)
            text.resize(511);
        std::size_t start = text.find_first_not_of('%');
        if (start == std::string::npos)
            return false;
        std::string part = text.substr(start, text.find('%', start) - start);
        // Fields separated by single blanks, counted from the start.
        std::vector<std::string> fields;
        std::size_t at = 0;
        for (;;) {
            std::size_t blank = part.find(' ', at);
            fields.push_back(part.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
            if (blank == std::string::npos)
                break;
            at = blank + 1;
        }
        if (fields.size() < 4)
            return false;
        *width = Real(fields[2]) / stepsPerMm[0];
        *length = Real(fields[3]) / stepsPerMm[1];
        return UsableSize(*width, *length);
    }
    // One answer is one line: what follows its end is a later answer (to a question asked again).
    const std::size_t first = text.find_first_not_of("\r\n");
    if (first != std::string::npos)
        text = text.substr(first, text.find_first_of("\r\n", first) - first);
    std::string clean;
    for (char c : text)
        if (c != ' ' && c != '(' && c != ')')
            clean += c;
    // Every number the size is made of must be there: a reply that lacks one (cut short, or
    // garbled) gives no size, rather than a roll of 0 mm.
    std::vector<std::string> fields = SplitReplyFields(clean);
    long v[4] = {0, 0, 0, 0};
    if (language == 3) {
        if (!Integer(fields, 6, &v[0]) || !Integer(fields, 7, &v[1]))
            return false;
        *width = (double(v[0]) + 0.5) / stepsPerMm[0];
        *length = (double(v[1]) + 0.5) / stepsPerMm[1];
    } else {
        for (std::size_t i = 0; i < 4; ++i)
            if (!Integer(fields, i, &v[i]))
                return false;
        *width = double(v[2] - v[0]) / stepsPerMm[0];
        *length = double(v[3] - v[1]) / stepsPerMm[1];
    }
    return UsableSize(*width, *length);
}

// The port a cutter is on, as the media query's message names it.
static wxString PortKindName(const cPort* port)
{
    switch (port ? port->GetDeviceType() : cPort::kNone) {
    case cPort::kUsb:
    case cPort::kGraphtecUsb: return "USB-port";
    case cPort::kTcpIp: return "TCP/IP-port";
    case cPort::kFile: return "file-port";
    default: return "port";
    }
}

bool cPlotter::PollMediaSize()
{
    mediaQueryRefused = false;
    // This model answers the query on its serial line only: on any other port the user is told,
    // naming the port the cutter is on, and nothing is sent.
    const int32_t kind = port ? port->GetDeviceType() : cPort::kNone;
    if (ModelNameContains("roland gx-24") && kind != cPort::kSerial && kind != cPort::kSerialSilent) {
        mediaQueryRefused = true;
        Tell("Polling vinylsize directly on the " + PortKindName(port) +
                 " is not supported on this device.\n\nTo be able to read the vinyl-size, use the serial-port.",
             "Message");
        return false;
    }
    mediaReply.clear();
    mediaReplyEnded = true;
    if (!port)
        return false;
    // The user waits: no try starts once a user's wait has passed, whatever the cutter does.
    const auto start = std::chrono::steady_clock::now();
    auto waited = [&start] {
        return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(cPort::kUserWaitMs);
    };
    for (int attempt = 0; attempt < 5 && !waited(); ++attempt) {
        bool errorBefore = port->HasError();
        SendRaw(outputHardclip + terminator);
        // A question that could not go out ends the query: the link failed, and the caller says
        // so. (A network cutter gets it with the read, on the connection held for the answer.)
        if (port->HasError())
            return false;
        wxMilliSleep(readoffTimer ? readoffTimer : 50);
        wxString reply = ReadWholeReply(&MediaReplyWhole);
        if (!reply.empty()) {
            mediaReply = reply;
            mediaReplyEnded = MediaReplyWhole(reply);
        }
        if (reply.empty()) {
            // A cutter that did not answer yet: the next try asks again.
            if (!errorBefore && port->HasError())
                port->ClearError();
            continue;
        }
        // An answer that broke off (its link ended, or its end never came within the user's wait)
        // gives no size: what came may be any part of it.
        if (!mediaReplyEnded)
            continue;
        double width = 0, length = 0;
        if (ParseMediaReply(reply, &width, &length)) {
            // The reply's axes are the device's: the roll size's x is its first axis whichever way
            // "Rotate90" lays the drawing on the cutter (along the feed when it is set).
            if (document) {
                document->rollSize[0] = float(width);
                document->rollSize[1] = float(length);
            }
            return true;
        }
    }
    return false;
}
