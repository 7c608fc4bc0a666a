// The functions of a PDF file as the PDF reference defines them: sampled (type 0), exponential
// (type 2), stitching (type 3) and the PostScript calculator (type 4). They turn a spot colour's
// tint into its alternate colour and give a shading its colours.
#pragma once

#include "import/PdfFile.h"

#include <cstdint>
#include <memory>
#include <vector>

class cPdfFunction {
public:
    // Reads the function an object of the file defines; false when it defines none this reader
    // can evaluate (the function is then of no use).
    bool Read(cPdfFile& file, PdfObject object);

    // The outputs for the inputs (missing inputs read as 0), each clipped to the function's
    // domain and range. Empty when the function could not be read.
    std::vector<double> Evaluate(const std::vector<double>& in) const;

    size_t Inputs() const { return domain.size() / 2; }
    // The number of outputs, known from the range, or for types 2 and 3 from their parts.
    size_t Outputs() const;

    // Bounds that keep a hostile file's function small.
    static constexpr size_t kMaxSamples = size_t(1) << 22;
    static constexpr size_t kMaxProgram = 65536;
    static constexpr int kMaxDepth = 8;
    static constexpr int kMaxParts = 4096;

    // One step of a calculator program.
    struct Step {
        uint8_t op;
        double value;         // a number pushed, or the jump of a conditional
    };

private:
    bool ReadPart(cPdfFile& file, PdfObject object, int depth, int& budget);
    void Sampled(const std::vector<double>& in, std::vector<double>& out) const;
    void Calculate(const std::vector<double>& in, std::vector<double>& out) const;
    bool Compile(const std::string& text);

    int type = -1;
    std::vector<double> domain, range;
    // Type 0.
    std::vector<int> size;
    std::vector<double> encode, decode;
    std::vector<double> samples;      // scaled to 0..1, outputs of each sample together
    // Type 2.
    std::vector<double> c0, c1;
    double exponent = 1;
    // Type 3.
    std::vector<std::shared_ptr<cPdfFunction>> parts;
    std::vector<double> bounds;
    // Type 4.
    std::vector<Step> program;
};
