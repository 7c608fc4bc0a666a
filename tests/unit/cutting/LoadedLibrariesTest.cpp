// The PDF reader, and libqpdf with the libraries it brings, are loaded when a PDF page is first
// read, and libusb when a link first looks for a USB cutter: opening and cutting any other drawing
// into a file loads none of them. The check runs in a process of its own, started afresh as a user
// starts the program, so that no other test has loaded them in it.
#include "CutJobSupport.h"
#include "device/cUsbDevice.h"

#include <gtest/gtest.h>

#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whether a shared object whose file name holds `part` is in this process.
bool Loaded(const char* part)
{
    struct Search {
        const char* part;
        bool found;
    } search{part, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->part))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

const char* PdfReaderState()
{
    const bool qpdf = Loaded("libqpdf.so"), module = Loaded("liborvane-pdf.so");
    return qpdf && module ? "loaded" : !qpdf && !module ? "not loaded" : "half loaded";
}

const char* UsbState() { return Loaded("libusb-1.0.so") ? "loaded" : "not loaded"; }

// Opens the drawing and cuts it with the generic HP-GL cutter to the file port: the bytes cut.
size_t OpenAndCut(const char* fixture)
{
    cutjob::Fixture f;
    if (!f.doc->OpenFile(testenv::Fixture(fixture)))
        return 0;
    cCut cut(f.doc.get());
    cut.ProcessJob();
    return cut.GetDevice()->HasCommError() ? 0 : cutjob::Fixture::Output(cut).size();
}

}  // namespace

TEST(LoadedLibraries, AnEpsCutIntoAFileLoadsNeitherThePdfReaderNorUsb)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const size_t eps = OpenAndCut("eps/cairo/triangle-inkscape.eps");
            std::fprintf(stderr, "eps: %zu bytes, PDF reader %s, USB %s\n", eps, PdfReaderState(), UsbState());
            const size_t pdf = OpenAndCut("pdf/triangle.pdf");
            std::fprintf(stderr, "pdf: %zu bytes, PDF reader %s\n", pdf, PdfReaderState());
            cUsbDevice().IsPresent(0x0001, 0x0001);
            std::fprintf(stderr, "looked for a USB cutter: USB %s\n", UsbState());
            std::fflush(stderr);
            // Straight out: the process ends as the cuts left it, with no checks of its own at exit.
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        "eps: [1-9][0-9]* bytes, PDF reader not loaded, USB not loaded\n"
        "pdf: [1-9][0-9]* bytes, PDF reader loaded\n"
        "looked for a USB cutter: USB loaded");
}
