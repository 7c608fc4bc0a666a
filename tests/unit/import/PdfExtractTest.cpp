// Illustrator drawings inside PDF containers: the keyword walk, the stream filters and the
// gathering of the compressed private data, on containers built here with zlib.
#include "EpsTestSupport.h"
#include "import/cPdfExtract.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <zlib.h>

#include <algorithm>

using namespace epstest;

namespace {

// compressBound gives the largest size the result can have. compress2 then sets n to the real
// size, and resize cuts the unused tail, which would otherwise end up in the stream data.
std::string Deflate(const std::string& s)
{
    uLongf n = compressBound(uLong(s.size()));
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()), 9);
    out.resize(n);
    return out;
}

// A test that needs to ask the extractor something after the run, such as HasUnknownCompression(),
// passes its own. A failed conversion is recorded with EXPECT, so the text gathered so far is
// still returned and compared.
std::string Extract(const std::string& pdf, cPdfExtract* ex = nullptr)
{
    cPdfExtract local;
    cPdfExtract& e = ex ? *ex : local;
    std::vector<char> out;
    EXPECT_TRUE(e.ConvertBuffer(pdf.data(), pdf.size(), out));
    return std::string(out.begin(), out.end());
}

// The dictionary text goes in as it is, so a stream has a /Length only if the caller writes one.
// eol stands between the data and "endstream" and is not part of the data; an empty eol puts the
// two directly together.
std::string StreamObject(int number, const std::string& dict, const std::string& data, const std::string& eol)
{
    return std::to_string(number) + " 0 obj\n<<" + dict + ">>stream\n" + data + eol + "endstream\nendobj\n";
}

// An Illustrator-style drawing: the part before "%%EndSetup" would draw a decoy square.
const std::string kAiText =
    "%!PS-Adobe-3.0\r%%Creator: Adobe Illustrator(R) 17.0\r%%EndComments\r"
    "0 0 m 1 0 l 1 1 l f\r%%EndSetup\r"
    "1 0 0 0 k\r0 0 m 100 0 l 100 50 l 0 50 l f\r"
    "0 1 0 0 K\r200 0 m 300 0 l 300 50 l S\r%%PageTrailer\r%%Trailer\r%%EOF\r";

// The drawing compressed and cut into chunks the way Illustrator stores it; eols[i] ends chunk i.
struct AiPdf {
    // Must hold only numbers from 1 to eols.size(), because they index both the chunks and eols.
    std::vector<int> fileOrder;            // chunk numbers (1-based) in their order in the file
    // Its size also sets how many chunks the drawing is cut into, so it must not be empty.
    std::vector<std::string> eols;         // per chunk number - 1
    // Whether object 8, which maps each /AIPrivateData number to its chunk object, is written.
    // Without it only the order in the file tells how the chunks join.
    bool table = true;
    bool lengths = true;
    std::string marker = "%AI12_CompressedData";
};

// Builds the container in the order header, page stream (object 3), metadata (object 9), table
// (object 8), chunks (objects 20 and up), trailer. Object 3 holds a triangle 5 wide that must not
// open when the private data can be read.
std::string BuildAiPdf(const AiPdf& a, std::string text = kAiText)
{
    std::string z = Deflate(text);
    size_t n = a.eols.size();
    std::vector<std::string> chunks;
    // Rounding up by one makes n steps cover all the data: 100 bytes in 3 chunks give a step of 34
    // and chunks of 34, 34 and 32 bytes. For very short data a later start can lie past the end,
    // where substr would throw, hence the min in the loop.
    size_t step = z.size() / n + 1;
    for (size_t i = 0; i < n; ++i)
        chunks.push_back(z.substr(std::min(z.size(), i * step), step));
    // Added after the cutting, so only chunk 1 carries the marker. The other chunks are bare
    // pieces of one zlib stream and cannot be inflated by themselves.
    chunks[0] = a.marker + chunks[0];
    std::string pdf = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    pdf += "1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n";
    pdf += StreamObject(3, "/Filter/FlateDecode", Deflate("0 0 m 5 0 l 5 5 l f\n"), "\n");
    std::string priv = "<</AIMetaData 9 0 R";
    // Chunk i + 1 is object 20 + i, the same numbering as 20 + c - 1 in the loop that writes the
    // chunks. The two must change together.
    for (size_t i = 0; i < n; ++i)
        priv += "/AIPrivateData" + std::to_string(i + 1) + " " + std::to_string(20 + i) + " 0 R";
    priv += "/ContainerVersion 12/NumBlock " + std::to_string(n) + ">>";
    // The uncompressed metadata stream Illustrator writes in front of the private data.
    pdf += StreamObject(9, "/Length 94", "%!PS-Adobe-3.0 \r%%Creator: Adobe Illustrator(R) 17.0\r"
                                         "%%BoundingBox: 0 0 300 50\r%%EndComments\r\r", "\r\n");
    if (a.table)
        pdf += "8 0 obj\n" + priv + "\nendobj\n";
    for (int c : a.fileOrder) {
        const std::string& data = chunks[size_t(c - 1)];
        // The length counts the chunk's data without the line end that follows it.
        std::string dict = a.lengths ? "/Length " + std::to_string(data.size()) : "";
        pdf += StreamObject(20 + c - 1, dict, data, a.eols[size_t(c - 1)]);
    }
    pdf += "xref\n0 1\n0000000000 65535 f \ntrailer\n<</Root 1 0 R>>\nstartxref\n0\n%%EOF\n";
    return pdf;
}

struct Drawn {
    size_t objects;
    uint64_t firstFill;
};

// Cyan "1 0 0 0 k" becomes RGB 0, 255, 255 and magenta "0 1 0 0 K" becomes 255, 0, 255. The count
// of two also proves that neither the decoy in front of "%%EndSetup" nor the page's own triangle
// came in. The ASSERT leaves only this function, so a caller goes on after a wrong count.
void ExpectAiDrawing(Imported& im)
{
    ASSERT_EQ(im.objects.size(), 2u);
    EXPECT_EQ(im.objects[0].fill, Rgb(0, 255, 255));
    EXPECT_FLOAT_EQ(im.objects[0].bbox[2], 100);
    EXPECT_EQ(im.objects[1].stroke, Rgb(255, 0, 255));
    EXPECT_FLOAT_EQ(im.objects[1].bbox[2], 300);
    EXPECT_FALSE(im.NothingFound());
}

}

TEST(PdfExtract, FlateStreamBetweenTheTexts)
{
    std::string pdf = "%PDF-1.4\n" + StreamObject(1, "/Filter/FlateDecode", Deflate("10 10 m\n20 20 l\n"), "\n") +
                      "trailer\n<<>>\n%%EOF\n";
    // The line end in front of "1 0 obj" goes with the object's header, so the data follows "1.4"
    // directly. The empty line before "trailer" is the data's own last line end and one more from
    // the container.
    EXPECT_EQ(Extract(pdf), "%PDF-1.410 10 m\n20 20 l\n\ntrailer\n<<>>\n%%EOF\n");
}

TEST(PdfExtract, NotAPdf)
{
    cPdfExtract e;
    std::vector<char> out;
    EXPECT_FALSE(e.ConvertBuffer("%!PS", 4, out));
    // Shorter than the "%PDF" signature, though it matches as far as it goes.
    EXPECT_FALSE(e.ConvertBuffer("%PD", 3, out));
    EXPECT_FALSE(e.Convert("/nonexistent/file.pdf", "/nonexistent/out"));
}

struct EolCase {
    const char* name;
    std::string eol;
    // Whether the dictionary states the length, 10, or the end must be found from "endstream".
    bool length;
};

class StreamEnds : public ::testing::TestWithParam<EolCase> {};

TEST_P(StreamEnds, DataWithoutTheLineEnd)
{
    const EolCase& c = GetParam();
    std::string dict = c.length ? "/Length 10" : "";
    std::string pdf = "%PDF-1.4\n" + StreamObject(1, dict, "0123456789", c.eol);
    // The last newline does not come from eol: the case "None" has no line end before "endstream"
    // and expects the same text.
    EXPECT_EQ(Extract(pdf), "%PDF-1.40123456789\n");
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Pdf, StreamEnds,
                         ::testing::Values(EolCase{"Lf", "\n", false}, EolCase{"CrLf", "\r\n", false},
                                           EolCase{"Cr", "\r", false}, EolCase{"None", "", false},
                                           EolCase{"LfWithLength", "\n", true},
                                           EolCase{"CrLfWithLength", "\r\n", true},
                                           EolCase{"CrWithLength", "\r", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PdfExtract, LengthKeepsDataThatEndsInALineEnd)
{
    // The six bytes include the newline after "abcde". It must survive beside the one that follows
    // the object, so the expected text ends in two.
    std::string pdf = "%PDF-1.4\n" + StreamObject(1, "/Length 6", "abcde\n", "\n");
    EXPECT_EQ(Extract(pdf), "%PDF-1.4abcde\n\n");
    // An indirect or wrong length is not trusted.
    pdf = "%PDF-1.4\n" + StreamObject(1, "/Length 5 0 R", "abcde", "\n");
    EXPECT_EQ(Extract(pdf), "%PDF-1.4abcde\n");
    // 99 is more than the whole container holds, 61 bytes, so the data has to end at "endstream"
    // instead.
    pdf = "%PDF-1.4\n" + StreamObject(1, "/Length 99", "abcde", "\n");
    EXPECT_EQ(Extract(pdf), "%PDF-1.4abcde\n");
}

struct FilterCase {
    const char* name;
    std::string dict;
    std::string data;
    std::string text;
};

class Filters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filters, Decoded)
{
    const FilterCase& c = GetParam();
    std::string pdf = "%PDF-1.4\n" + StreamObject(1, c.dict, c.data, "\n");
    EXPECT_EQ(Extract(pdf), "%PDF-1.4" + c.text + "\n");
}

// In "Hex" the white space is skipped and the odd last digit 6 is filled up with a zero to 0x60,
// the back quote. A filter that is not known passes its bytes on unchanged, while broken Flate
// data gives nothing and leaves the text around it alone.
INSTANTIATE_TEST_SUITE_P(
    Pdf, Filters,
    ::testing::Values(
        FilterCase{"Raw", "", "1 2 m", "1 2 m"},
        FilterCase{"UnknownFilterIsRaw", "/Filter/LZWDecode", "xyz", "xyz"},
        FilterCase{"Flate", "/Filter/FlateDecode", Deflate("Hello"), "Hello"},
        FilterCase{"FlateInArray", "/Filter[/FlateDecode]", Deflate("Hello"), "Hello"},
        FilterCase{"Hex", "/Filter/ASCIIHexDecode", "48 65 6c6C 6\n>", "Hell`"},
        FilterCase{"Ascii85", "/Filter/ASCII85Decode", "87cURD_*#TDfTZ)+T~>", "Hello, world!"},
        FilterCase{"Ascii85ThenFlate", "/Filter[/ASCII85Decode/FlateDecode]", [] {
                       // The lambda is called on the spot, so the encoded data is ready when the
                       // case is built.
                       std::string z = Deflate("Hello"), out;
                       // base-85 by hand: 4 bytes to 5 digits, the tail padded
                       size_t i = 0;
                       for (; i < z.size(); i += 4) {
                           unsigned char b[4] = {0, 0, 0, 0};
                           size_t k = std::min<size_t>(4, z.size() - i);
                           for (size_t j = 0; j < k; ++j) b[j] = static_cast<unsigned char>(z[i + j]);
                           // The first byte is the highest, as base 85 in PDF requires. The bytes
                           // were copied as unsigned, so values from 128 up do not spread their
                           // sign over the others.
                           uint32_t v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
                           char d[5];
                           // The division yields the lowest digit first, so the digits are filled
                           // in from the back.
                           for (int j = 4; j >= 0; --j) { d[j] = char('!' + v % 85); v /= 85; }
                           // k bytes need k + 1 digits: a full group of 4 gives 5, a single byte
                           // left over gives 2. The decoder learns the length of the tail from the
                           // number of digits.
                           out.append(d, k + 1);
                       }
                       return out + "~>";
                   }(), "Hello"},
        FilterCase{"HexThenFlate", "/Filter[/ASCIIHexDecode /FlateDecode]", [] {
                       std::string z = Deflate("Hello"), out;
                       const char* hex = "0123456789abcdef";
                       // High half first. The unsigned type keeps ch >> 4 between 0 and 15; a
                       // negative char would index in front of the table.
                       for (unsigned char ch : z) { out += hex[ch >> 4]; out += hex[ch & 15]; }
                       return out + ">";
                   }(), "Hello"},
        FilterCase{"BrokenFlateKeepsNothing", "/Filter/FlateDecode", "not zlib data", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Complete groups decoded before an error are kept and the unfinished one is dropped: "87cURD_*"
// gives "Hell" from its first five digits and nothing from the last three. The message for "{"
// names the character in octal, 0173.
TEST(PdfExtract, Ascii85Errors)
{
    struct Case { std::string in; std::string out; const char* message; } cases[] = {
        {"z!!~>", "", nullptr},
        {"87cUR~>", "Hell", nullptr},
        {"87cURz~>", "", nullptr},
        {"87cUz", "", "z inside ascii85 5-tuple\n"},
        {"87cURD_*#T~x", "Hello, w", "~ without > in ascii85 section\n"},
        {"87cURD_*", "Hell", "EOF inside ascii85 section\n"},
        {"87cURD{", "Hell", "Bad character in ascii85 region: 0173\n"},
    };
    // Set here because a string built from a plain literal would stop at the first zero byte. "z"
    // stands for four zero bytes and the tail "!!" for one more, which makes five.
    cases[0].out = std::string(5, '\0');
    cases[2].out = std::string("Hell\0\0\0\0", 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::vector<char> out;
        // Capturing starts and ends within each case, so a message is checked against its own
        // input. Cases without a message must leave stderr empty.
        testing::internal::CaptureStderr();
        cPdfExtract::Ascii85Decode(c.in.data(), c.in.size(), out);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::string(out.begin(), out.end()), c.out);
        EXPECT_EQ(err, c.message ? c.message : "");
    }
}

TEST(PdfExtract, InflateIsBounded)
{
    std::string bomb = Deflate(std::string(50 << 20, 'a'));
    std::vector<char> out;
    EXPECT_TRUE(cPdfExtract::Inflate(bomb.data(), bomb.size(), out, 1 << 20));
    // The output is cut at exactly the limit, 1 MiB of the 50, and that still counts as success.
    EXPECT_EQ(out.size(), size_t(1) << 20);
    // A stream cut short keeps what came out before the cut.
    std::string text(100000, 'x');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + (i * 7919) % 26);
    std::string z = Deflate(text);
    out.clear();
    EXPECT_TRUE(cPdfExtract::Inflate(z.data(), z.size() / 2, out, 1 << 30));
    EXPECT_GT(out.size(), 1000u);
    EXPECT_EQ(std::string(out.begin(), out.end()), text.substr(0, out.size()));
}

TEST(PdfExtract, NonStreamObjectsAreCopiedAsText)
{
    std::string pdf = "%PDF-1.4\n1 0 obj\n(first)\nendobj\n" + StreamObject(2, "", "S", "\n") +
                      "3 0 obj\n(last)\nendobj\ntrailer";
    // "obj", "endobj" and the object numbers go, and what stands between them stays, line ends
    // included.
    EXPECT_EQ(Extract(pdf), "%PDF-1.4\n(first)\nS\n(last)\n\ntrailer");
}

TEST(PdfExtract, PrivateDataInFileOrder)
{
    // Without a table the chunks are gathered from the marker on, in file order.
    AiPdf a;
    // Ascending, because without the table nothing else tells the order of the chunks.
    a.fileOrder = {1, 2, 3};
    a.eols = {"\n", "\n", "\n"};
    a.table = false;
    std::string out = Extract(BuildAiPdf(a));
    EXPECT_NE(out.find(kAiText), std::string::npos);
    EXPECT_EQ(out.find("%AI12_CompressedData"), std::string::npos);
    // The inflated drawing follows everything else, before the trailer text.
    EXPECT_LT(out.find("0 0 m 5 0 l 5 5 l f"), out.find(kAiText));
    EXPECT_LT(out.find(kAiText), out.find("startxref"));
}

struct ChunkCase {
    const char* name;
    std::vector<int> order;
    // Belongs to the chunk number, not to the place in the file: with order {2, 3, 1} the first
    // chunk in the file ends with the second entry.
    std::vector<std::string> eols;
    bool table;
    bool lengths;
};

class PrivateData : public ::testing::TestWithParam<ChunkCase> {};

// Checks the extracted text first and then the whole import from a file, so a failure shows which
// of the two steps lost the drawing.
TEST_P(PrivateData, WholeDrawingIsImported)
{
    const ChunkCase& c = GetParam();
    AiPdf a;
    a.fileOrder = c.order;
    a.eols = c.eols;
    a.table = c.table;
    a.lengths = c.lengths;
    std::string pdf = BuildAiPdf(a);
    EXPECT_NE(Extract(pdf).find(kAiText), std::string::npos);

    Imported im;
    im.doc.dataFolder = testenv::MakeTempDir("orvane-data");
    im.Run(WriteTemp("drawing.ai", pdf));
    ExpectAiDrawing(im);
}

// The case without a table keeps its chunks in order, since they could not be sorted. Without
// lengths each chunk's line end must be told from its data: a byte too many or too few at a joint
// would spoil the zlib stream from there on.
INSTANTIATE_TEST_SUITE_P(
    Pdf, PrivateData,
    ::testing::Values(
        ChunkCase{"InOrderLf", {1, 2, 3}, {"\n", "\n", "\n"}, true, true},
        ChunkCase{"OutOfOrder", {3, 1, 2}, {"\n", "\n", "\n"}, true, true},
        ChunkCase{"OutOfOrderMixedLineEnds", {2, 3, 1}, {"\r", "\r\n", "\n"}, true, true},
        ChunkCase{"MixedLineEndsWithoutLengths", {3, 2, 1}, {"\r", "\r\n", "\n"}, true, false},
        ChunkCase{"NoTableCrLineEnds", {1, 2, 3}, {"\r", "\r", "\r"}, false, false},
        ChunkCase{"OneChunk", {1}, {"\r\n"}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PdfExtract, UnknownCompressionStillReadsThePageStreams)
{
    AiPdf a;
    a.fileOrder = {2, 1};
    a.eols = {"\n", "\n"};
    // Only the marker changes; the data behind it is still zlib. The extractor must go by the
    // marker and not try to inflate it.
    a.marker = "%AI24_ZStandard_Data";
    std::string pdf = BuildAiPdf(a);
    // The page's content stream, written after the private data.
    pdf.insert(pdf.find("xref"), StreamObject(40, "/Filter/FlateDecode", Deflate("0 0 m 7 0 l 7 7 l f\n"), "\n"));
    cPdfExtract e;
    std::string out = Extract(pdf, &e);
    EXPECT_TRUE(e.HasUnknownCompression());
    EXPECT_EQ(out.find("%AI24"), std::string::npos);
    EXPECT_NE(out.find("0 0 m 7 0 l 7 7 l f"), std::string::npos);

    // The page's own drawing is what opens.
    Imported im;
    im.Run(WriteTemp("new.ai", pdf));
    // The file holds two page streams, a triangle 5 wide in object 3 and one 7 wide in object 40.
    // The right edge tells which one opened.
    ASSERT_EQ(im.objects.size(), 1u);
    EXPECT_FLOAT_EQ(im.objects[0].bbox[2], 7);
    EXPECT_FALSE(im.NothingFound());
}

// The layout current Illustrator versions write: chunk 1 is a plain text header, the compressed
// data starts in chunk 2, and the chunk objects lie in the file in the text order of their names.
TEST(PdfExtract, TextHeaderChunkAndChunksInNameOrder)
{
    // A drawing whose compressed private data fills 26 chunks of 64 KiB: the two shapes of the
    // Illustrator text behind a long run of document data (comment lines) in front of them.
    const size_t chunk = 65536;
    // Each padding line is 80 bytes: 19 of keyword and space, 60 characters and the line end. The
    // fixed seed makes every run build the same text, and a longer drawing starts with the same
    // padding as the sample.
    auto drawing = [](size_t paddingBytes) {
        std::string padding;
        uint32_t seed = 12345;
        while (padding.size() < paddingBytes) {
            padding += "%%AI9_DocumentData ";
            for (int i = 0; i < 60; ++i) {
                // Unsigned arithmetic, so the overflow wraps by definition and gives the same
                // numbers on every platform.
                seed = seed * 1103515245u + 12345u;
                // Characters from "!" to "z", so no line end can break the comment line and let
                // the padding be read as drawing operators.
                padding += char('!' + (seed >> 16) % 90);
            }
            padding += "\r";
        }
        std::string text = kAiText;
        // 14 is the length of "%%EndComments\r", so the padding goes in right behind it and ahead
        // of both shapes.
        text.insert(text.find("%%EndComments\r") + 14, padding);
        return text;
    };
    // The padding's compression ratio, measured, sizes it to 25.5 chunks.
    std::string sample = drawing(1 << 20);
    double ratio = double(Deflate(sample).size()) / double(sample.size());
    // 25.5 chunks are 1,671,168 compressed bytes. At a ratio of 0.7 that would take about 2.39
    // million bytes of padding. Aiming at half a chunk leaves room for the estimate to miss either
    // way and still fill 26 chunks.
    std::string text = drawing(size_t(25.5 * chunk / ratio));
    std::string z = Deflate(text);
    // Here the marker goes on before the cutting, so it counts towards the first 64 KiB and stands
    // at the start of chunk 2.
    z = "%AI12_CompressedData" + z;
    std::vector<std::string> chunks = {"%!PS-Adobe-3.0 \r%%Creator: Adobe Illustrator(R) 28.0\r"
                                       "%%BoundingBox: 0 0 300 50\r%%HiResBoundingBox: 0 0 300 50\r"};
    for (size_t at = 0; at < z.size(); at += chunk)
        chunks.push_back(z.substr(at, chunk));
    // The table below states NumBlock 27 as fixed text, so the count has to be exact.
    ASSERT_EQ(chunks.size(), 27u) << "26 compressed chunks after the header";
    std::vector<int> names;
    for (size_t i = 1; i <= chunks.size(); ++i)
        names.push_back(int(i));
    // Sorted as text the numbers run 1, 10 to 19, 2, 20 to 27, 3 to 9. Joined in that order, chunk
    // 10 would follow the header, so the extractor has to use the numbers in the names.
    std::sort(names.begin(), names.end(),
              [](int x, int y) { return std::to_string(x) < std::to_string(y); });
    std::string pdf = "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n";
    pdf += StreamObject(3, "/Filter/FlateDecode", Deflate("0 0 m 5 0 l 5 5 l f\n"), "\n");
    std::string table = "8 0 obj\n<</ContainerVersion 12/CreatorVersion 28/NumBlock 27/RoundtripVersion 24";
    // The table lists its entries in the same text order, so its own sequence does not give the
    // order of the chunks either.
    for (int c : names)
        table += "/AIPrivateData" + std::to_string(c) + " " + std::to_string(100 + c) + " 0 R";
    pdf += table + ">>\nendobj\n";
    for (int c : names) {
        const std::string& data = chunks[size_t(c - 1)];
        pdf += StreamObject(100 + c, "/Length " + std::to_string(data.size()), data, "\r\n");
    }
    pdf += "trailer\n<</Root 1 0 R>>\n%%EOF\n";

    std::string out = Extract(pdf);
    EXPECT_NE(out.find(text), std::string::npos);
    Imported im;
    im.Run(WriteTemp("current.ai", pdf));
    ExpectAiDrawing(im);
}

TEST(PdfExtract, ADeflateBombIsDroppedEarly)
{
    // Runs of zeros, the way a hostile file packs a gigabyte into a few hundred kilobytes.
    std::string bomb = Deflate(std::string(size_t(24) << 20, '\0'));
    // Makes sure the input really is small for its 24 MiB of output; otherwise the refusal below
    // would prove little.
    ASSERT_LT(bomb.size(), size_t(100) << 10);
    std::vector<char> out;
    // Unlike the cut at a limit in InflateIsBounded, this run must fail and leave nothing behind.
    EXPECT_FALSE(cPdfExtract::Inflate(bomb.data(), bomb.size(), out, cPdfExtract::kMaxOutput));
    EXPECT_TRUE(out.empty());

    AiPdf a;
    a.fileOrder = {1};
    a.eols = {"\n"};
    // The private data is nothing but zeros here, so the page stream of object 3 is the only
    // drawing in the file.
    std::string pdf = BuildAiPdf(a, std::string(size_t(24) << 20, '\0'));
    out.clear();
    cPdfExtract e;
    // Dropping the private data does not fail the conversion: the rest of the container still
    // comes out, far below 1 MiB.
    ASSERT_TRUE(e.ConvertBuffer(pdf.data(), pdf.size(), out));
    EXPECT_LT(out.size(), size_t(1) << 20);
    Imported im;
    im.Run(WriteTemp("bomb.ai", pdf));
    // Only the page's own drawing is left.
    EXPECT_LE(im.objects.size(), 1u);
}

TEST(PdfExtract, TemporaryTextIsPrivateAndRemoved)
{
    AiPdf a;
    a.fileOrder = {1, 2};
    a.eols = {"\n", "\n"};
    std::string pdf = BuildAiPdf(a);

    Imported im;
    wxString data = testenv::MakeTempDir("orvane-data");
    im.doc.dataFolder = data;
    // A drawing that happens to carry the old fixed name of the temporary file survives.
    std::string victim = std::string(data.fn_str()) + "/ovdecode.ai";
    testenv::WriteFile(victim, pdf);
    // The importer is made here so that its parse path can be asked for after the import.
    cEpsImport imp(&im.doc);
    imp.Import(wxString::FromUTF8(victim));
    im.Collect();
    ExpectAiDrawing(im);
    // The imported file itself bears that name, so writing the temporary text there would destroy
    // the user's drawing.
    EXPECT_EQ(testenv::ReadFile(victim), pdf);

    std::string used = imp.GetParsePath();
    EXPECT_NE(used, victim);
    // rfind with position 0 can match only at the start, so this checks that the path begins with
    // the data folder and the "ovdecode-" prefix.
    EXPECT_EQ(used.rfind(std::string(data.fn_str()) + "/ovdecode-", 0), 0u) << used;
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(used)));
    wxArrayString left;
    wxDir::GetAllFiles(data, &left);
    // The one file left is the imported drawing, so no temporary file stays under any other name
    // either.
    EXPECT_EQ(left.size(), 1u);
}
