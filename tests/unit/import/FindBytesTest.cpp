// The readers' search for a word in a drawing's text: the first place, as a plain search finds
// it, wherever the word stands against the blocks the search looks at.
#include "import/ImportSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::ptrdiff_t Found(const std::string& text, const std::string& word)
{
    const char* hit = FindBytes(text.data(), text.size(), word.data(), word.size());
    return hit ? hit - text.data() : -1;
}

std::ptrdiff_t Expected(const std::string& text, const std::string& word)
{
    const std::size_t at = text.find(word);
    return at == std::string::npos ? -1 : std::ptrdiff_t(at);
}

TEST(FindBytes, Table)
{
    struct {
        std::string text, word;
    } rows[] = {
        {"", "x"},
        {"x", ""},
        {"abc", "abcd"},
        {"abc", "c"},
        {"/a /ct /c/ct/concat x", "/ct/concat"},
        {"wSsc wSscr", "wSscr"},
        {"%%CMYKCustomColor:%%CMYKCustomColor: ", "%%CMYKCustomColor: "},
        {std::string(40, '/') + "/ct/concat", "/ct/concat"},
        {std::string(15, 'a') + "ab", "ab"},
        {"ab" + std::string(15, 'b'), "ab"},
        {std::string("a\0b\0ab", 6), std::string("\0a", 2)},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Found(r.text, r.word), Expected(r.text, r.word)) << "'" << r.text << "' / '" << r.word << "'";
}

// The word at every place of texts around the block size, and first and last bytes that stand
// everywhere else too.
TEST(FindBytes, EveryPlaceAndLength)
{
    for (std::size_t size = 1; size <= 70; ++size)
        for (std::size_t length = 1; length <= 20 && length <= size; ++length)
            for (std::size_t at = 0; at + length <= size; ++at) {
                std::string text(size, 'w');
                std::string word(length, 'w');
                if (length > 1)
                    word[length - 2] = 'S';      // w...wSw: first and last bytes are everywhere
                text.replace(at, length, word);
                ASSERT_EQ(Found(text, word), Expected(text, word)) << size << " " << length << " " << at;
                text[at + length - 1] = 'x';     // spoilt at its end: no such word
                ASSERT_EQ(Found(text, word), Expected(text, word)) << size << " " << length << " " << at;
            }
}

}  // namespace
