// The reader of PDF pages lives in a module of its own, loaded the first time a page is read: it
// links libqpdf, which brings gnutls, idn2 and their kin, and loading those at every start cost
// more than the whole cut of a small drawing. The program finds the module beside itself:
// <prefix>/lib/orvane/ when it lies in <prefix>/bin (installed, or the build tree's bin/), else
// lib/orvane/ in its own folder (the build tree's test programs).
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class cDocument;

// How a file opened: its objects are there, or it needs a password, or it is too damaged to read.
enum class PdfStatus : uint8_t { Opened, Protected, Damaged };

// The page reader of the module (cPdfPageReader) as the importer uses it.
class cPdfModuleReader {
public:
    virtual ~cPdfModuleReader() = default;
    // Finds the objects of the bytes (which must outlive the reader) and their first page; false
    // when there is none, and Status() tells why.
    virtual bool Open(const char* data, size_t size, bool scan) = 0;
    virtual PdfStatus Status() const = 0;
    virtual void SetSegmentLimit(int64_t n) = 0;
    // The page is placed inside another drawing: its coordinates go through this matrix too
    // (a, b, c, d, e, f as "cm" takes them).
    virtual void Place(const double m[6]) = 0;
    virtual void SetProgress(std::function<void(int)> onProgress) = 0;
    // Reads the page into the document's main list, which the caller has started.
    virtual void Read() = 0;
    virtual int64_t Segments() const = 0;
    virtual int64_t TextBlocks() const = 0;
    virtual int64_t Pictures() const = 0;
    virtual long Pages() const = 0;
    virtual bool Truncated() const = 0;
    virtual bool ClippedAway() const = 0;
    // The file had to be repaired, or a stream of the page could be decoded only in part.
    virtual bool Damaged() const = 0;
    // Objects of layers the file keeps hidden, left out.
    virtual int64_t HiddenObjects() const = 0;
    // Outlines painted as rows of pixels along no shape, left out: their layers and lengths.
    virtual wxString RowsLeftOut() const = 0;
};

// A page reader for the document, the module loaded on first use. Null when the module is missing
// or does not load; why then holds the message for the user.
std::unique_ptr<cPdfModuleReader> NewPdfPageReader(cDocument* document, wxString* why);
