// The objects of a PDF file, read through libqpdf: cross-reference tables and streams, object
// streams, incremental updates, the repair of a broken table and files protected by an owner
// password only. PostScript that Ghostscript wrote (ps2write, eps2write) keeps a PDF page's objects
// in its text without a table or a catalog; its objects are found the way a broken file is
// repaired, and its first page is the page object that comes first in the text.
#pragma once

// The library's headers without their old smart pointer.
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "import/PdfModule.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using PdfObject = QPDFObjectHandle;

class cPdfFile {
public:
    using Status = PdfStatus;

    // Reads the objects of the bytes, which must outlive this object. With scan set the file has
    // no table to trust (Ghostscript's PostScript, or a PDF whose table could not be repaired):
    // its objects are found by their "obj" lines and its first page is the first page object.
    Status Open(const char* data, size_t size, bool scan);

    // The first page of the document, null when there is none; pages gets the number of pages.
    PdfObject FirstPage(long* pages);
    // A page entry that the page may inherit from its parents (Resources, MediaBox, CropBox,
    // Rotate); null when no node of the tree has it.
    static PdfObject PageEntry(PdfObject page, const char* key);

    // The entry of a dictionary or of a stream's dictionary, key without "/"; null when absent.
    static PdfObject Entry(PdfObject dict, const char* key);
    static bool Number(PdfObject o, double* v);
    // The numbers of an array (entries that are not numbers read as 0); empty for no array.
    static std::vector<double> Numbers(PdfObject array);
    static bool IsName(PdfObject o, const char* name);
    // The same object of the file (an indirect object compared by its number).
    static bool Same(PdfObject a, PdfObject b);

    // The decoded bytes of a stream; false when it is no stream or a filter is not one the
    // library decodes. Data beyond kMaxStreamBytes is dropped and StreamCut() tells so.
    bool StreamData(PdfObject stream, std::string& out);
    bool StreamCut() const { return streamCut; }
    // The library repaired the file's table or objects when it opened a file that has one, or a
    // stream's data could be decoded only in part: what is read may lack parts of the file.
    bool Damaged() const { return damaged; }
    // The document's catalog, null when there is none (text without a table).
    PdfObject Catalog();
    // The first bytes of a stream's decoded data, or of bytes that the named filters encoded (a
    // picture in a page's content); false when fewer come out.
    bool StreamStart(PdfObject stream, size_t bytes, std::string& out);
    bool DecodeStart(const std::string& raw, const std::vector<std::string>& filters, size_t bytes, std::string& out);

    // Decoded stream data is bounded (a stream may not inflate beyond this).
    static constexpr size_t kMaxStreamBytes = size_t(1) << 29;

private:
    PdfObject ScanForFirstPage(long* pages);
    bool Pipe(PdfObject stream, size_t limit, std::string& out, bool* cut, bool* partly = nullptr);

    std::unique_ptr<QPDF> pdf;
    bool scanned = false;
    bool streamCut = false;
    bool damaged = false;
};
