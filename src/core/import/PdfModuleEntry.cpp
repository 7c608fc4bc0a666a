// The entry of the PDF module: the page reader behind the interface the importer knows. Built
// into liborvane-pdf.so only; everything else of the module stays hidden.
#include "import/PdfModule.h"
#include "import/cPdfPageReader.h"
#include "PdfStamp.h"

namespace {

class cModuleReader final : public cPdfModuleReader {
public:
    explicit cModuleReader(cDocument* document) : reader(document) {}
    bool Open(const char* data, size_t size, bool scan) override { return reader.Open(data, size, scan); }
    PdfStatus Status() const override { return reader.Status(); }
    void SetSegmentLimit(int64_t n) override { reader.SetSegmentLimit(n); }
    void Place(const double m[6]) override { reader.Place(m); }
    void SetProgress(std::function<void(int)> onProgress) override { reader.onProgress = std::move(onProgress); }
    void Read() override { reader.Read(); }
    int64_t Segments() const override { return reader.Segments(); }
    int64_t TextBlocks() const override { return reader.TextBlocks(); }
    int64_t Pictures() const override { return reader.Pictures(); }
    long Pages() const override { return reader.Pages(); }
    bool Truncated() const override { return reader.Truncated(); }
    bool ClippedAway() const override { return reader.ClippedAway(); }
    bool Damaged() const override { return reader.Damaged(); }
    int64_t HiddenObjects() const override { return reader.HiddenObjects(); }
    wxString RowsLeftOut() const override { return reader.RowsLeftOut(); }

private:
    cPdfPageReader reader;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) cPdfModuleReader* OrvaneNewPdfPageReader(cDocument* document)
{
    return new cModuleReader(document);
}

// The program loads only a module built from the headers it was built from.
extern "C" __attribute__((visibility("default"))) const char* OrvanePdfModuleStamp()
{
    return ORVANE_PDF_STAMP;
}
