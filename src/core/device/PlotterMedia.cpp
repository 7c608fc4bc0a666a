// The media-size query: asks the cutter for the loaded media and reads its reply into the
// document's roll size.
#include "device/cPlotter.h"
#include "device/cPort.h"
#include "document/cDocument.h"
#include "settings/cXmlStore.h"

#include <wx/utils.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Base-10 integer by the C library's rules; a missing or unreadable field counts 0.
long Integer(const std::vector<std::string>& fields, std::size_t i)
{
    if (i >= fields.size())
        return 0;
    errno = 0;
    long v = std::strtol(fields[i].c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : v;
}

double Real(const std::string& field)
{
    return cXmlStore::ParseDouble(wxString::FromAscii(field.c_str()));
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

wxString cPlotter::ReadWholeReply(bool (*complete)(const wxString&))
{
    if (!port)
        return wxString();
    bool errorBefore = port->HasError();
    wxString reply = port->ReadReply();
    for (int piece = 0; piece < 4 && !reply.empty() && !complete(reply); ++piece) {
        wxString more = port->ReadReply();
        if (more.empty())
            break;
        reply += more;
    }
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
        return true;
    }
    std::string clean;
    for (char c : text)
        if (c != ' ' && c != '(' && c != ')')
            clean += c;
    std::vector<std::string> fields = SplitReplyFields(clean);
    if (fields.size() < 3)
        return false;
    if (language == 3) {
        *width = (double(Integer(fields, 6)) + 0.5) / stepsPerMm[0];
        *length = (double(Integer(fields, 7)) + 0.5) / stepsPerMm[1];
    } else {
        *width = double(Integer(fields, 2) - Integer(fields, 0)) / stepsPerMm[0];
        *length = double(Integer(fields, 3) - Integer(fields, 1)) / stepsPerMm[1];
    }
    return true;
}

bool cPlotter::PollMediaSize()
{
    if (ModelNameContains("roland gx-24")) {
        Tell("Polling vinylsize directly on the USB-port is not supported on this device.\n\n"
             "To be able to read the vinyl-size, use the serial-port.",
             "Message");
        return false;
    }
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
        wxString reply = ReadWholeReply([](const wxString& r) {
            return r.Contains("\r") || r.Contains("\n") || r.Contains("%");
        });
        if (reply.empty()) {
            // A cutter that did not answer yet: the next try asks again.
            if (!errorBefore && port->HasError())
                port->ClearError();
            continue;
        }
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
