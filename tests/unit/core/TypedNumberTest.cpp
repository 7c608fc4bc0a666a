// Numbers typed into fields: read alike with "," and "." under any locale, refused with a reason.
#include "window/TypedNumber.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace orvane;

namespace {

// Accepted is an optional sign, digits and at most one comma or point, with blanks around them.
// Digits may be absent on one side of the separator but not on both. Two separators are refused
// rather than read as thousands, so neither 1,234.5 nor 1.234,5 gets through.
TEST(TypedNumber, ReadsCommaAndPointAlikeAndRefusesEverythingElse)
{
    // A comma locale must not change what is read (it may not be installed; C then stays).
    const char* old = setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the string the pointer refers to.
    std::string saved = old ? old : "C";
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"2,5", true, 2.5}, {"2.5", true, 2.5}, {" 12 ", true, 12}, {"-1,25", true, -1.25}, {"+3", true, 3},
        {",5", true, 0.5}, {"5.", true, 5}, {"0", true, 0}, {"100000", true, 100000},
        {"", false, 0}, {"  ", false, 0}, {"abc", false, 0}, {"q", false, 0}, {",", false, 0}, {"-", false, 0},
        {"1e9", false, 0}, {"1e30", false, 0}, {"1,234.5", false, 0}, {"1.234,5", false, 0},
        {"12 mm", false, 0}, {"12mm", false, 0}, {"--1", false, 0}, {"1-", false, 0}, {"0x10", false, 0},
        {"inf", false, 0}, {"nan", false, 0}, {"2,5,", false, 0},
    };
    for (const auto& c : cases) {
        // No case expects -77, so a value written in spite of a refusal is noticed.
        double v = -77;
        EXPECT_EQ(ParseTypedNumber(std::string(c.text), &v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, -77) << "a refused text leaves the value alone: " << c.text;
        }
    }
    // The locale belongs to the whole process and would reach later tests. The loop above uses
    // EXPECT only, so a failure there still gets to this line.
    setlocale(LC_NUMERIC, saved.c_str());
    // A run of digits too long for a double is no number.
    double v = 0;
    // 400 nines are about 1e400, while a double ends near 1.8e308.
    EXPECT_FALSE(ParseTypedNumber(std::string(400, '9'), &v));
}

TEST(TypedNumber, WholeNumbers)
{
    // What counts is the value, not the spelling: 3,0 and 3. are whole, 3,5 is not. Twenty nines,
    // about 1e20, exceed the int64_t limit of about 9.2e18.
    const struct {
        const char* text;
        bool ok;
        int64_t value;
    } cases[] = {
        {"3", true, 3}, {" 42 ", true, 42}, {"-7", true, -7}, {"3,0", true, 3}, {"3.", true, 3},
        {"3,5", false, 0}, {"1e9", false, 0}, {"12abc", false, 0}, {"", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        int64_t v = -1;
        EXPECT_EQ(ParseTypedWhole(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(TypedNumber, FieldsTakeWhatIsInRangeAndSayWhyTheyRefuse)
{
    // The members are the lower bound, the upper bound, the decimals shown and whether only whole
    // numbers are taken.
    const TypedField copies{1, 100000, 0, true};
    const TypedField spacing{0, 100, 2, false};
    // 5000 mm in inches: the bound shows rounded as 196.8504.
    const TypedField inches{0, 5000 / 25.4, 4, false};
    // Bounds are compared at the decimals the field shows. 196.8504 lies just above 5000 / 25.4 =
    // 196.85039 but shows the same, so it is taken and becomes the exact bound; 196.8505 is
    // refused. For copies, 1e9 and 3,5 give different results but the same wording, since that
    // field asks for whole numbers.
    const struct {
        const char* text;
        const TypedField& field;
        TypedResult result;
        double value;
        const char* message;
    } cases[] = {
        {"3", copies, TypedResult::Ok, 3, ""},
        {"100000", copies, TypedResult::Ok, 100000, ""},
        {"1e9", copies, TypedResult::NotANumber, 0, "\"1e9\" is not a whole number. Type a whole number from 1 to 100000."},
        {"3,5", copies, TypedResult::NotWhole, 0, "\"3,5\" is not a whole number. Type a whole number from 1 to 100000."},
        {"0", copies, TypedResult::OutOfRange, 0, "\"0\" is out of range. Type a whole number from 1 to 100000."},
        {"100001", copies, TypedResult::OutOfRange, 0, "\"100001\" is out of range. Type a whole number from 1 to 100000."},
        {"2,5", spacing, TypedResult::Ok, 2.5, ""},
        {"2.5", spacing, TypedResult::Ok, 2.5, ""},
        {"100", spacing, TypedResult::Ok, 100, ""},
        {"100.004", spacing, TypedResult::Ok, 100, ""},  // shows as 100.00: the bound
        {"100.01", spacing, TypedResult::OutOfRange, 0, "\"100.01\" is out of range. Type a number from 0.00 to 100.00."},
        {"-0,5", spacing, TypedResult::OutOfRange, 0, "\"-0,5\" is out of range. Type a number from 0.00 to 100.00."},
        {"abc", spacing, TypedResult::NotANumber, 0, "\"abc\" is not a number. Type a number from 0.00 to 100.00."},
        {" ", spacing, TypedResult::NotANumber, 0, "The field is empty. Type a number from 0.00 to 100.00."},
        {"196.8504", inches, TypedResult::Ok, 5000 / 25.4, ""},
        {"196.8505", inches, TypedResult::OutOfRange, 0, "\"196.8505\" is out of range. Type a number from 0.0000 to 196.8504."},
    };
    for (const auto& c : cases) {
        // No accepted case is negative, so -1 left in place shows that the value was not written.
        double v = -1;
        EXPECT_EQ(CheckTyped(c.text, c.field, &v), c.result) << c.text;
        if (c.result == TypedResult::Ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
        // The message is built from the result together with the same text and field; Ok gives an
        // empty one, and a blank text is reported as an empty field instead of being quoted.
        EXPECT_EQ(TypedRefusal(c.result, c.text, c.field), c.message) << c.text;
    }
}

TEST(TypedNumber, CuttableLengthsLieAbove0AndWithin100Metres)
{
    // 100000 mm is the 100 m limit, and it is still allowed.
    for (double mm : {0.01, 1.0, 600.0, 100000.0})
        EXPECT_TRUE(IsCuttableLength(mm)) << mm;
    // NaN compares false with everything, so it is refused only if the check asks whether the
    // length is inside the range, not whether it is outside.
    for (double mm : {0.0, -20.0, 100000.01, 1e30, HUGE_VAL, -HUGE_VAL, std::nan("")})
        EXPECT_FALSE(IsCuttableLength(mm)) << mm;
}

TEST(TypedNumber, LengthsInTextFieldsAreSizesOffsetsOrPercentages)
{
    // The rules differ at zero: an offset may be 0, a size and a percentage may not.
    const LengthRule size = LengthRule::Size, offset = LengthRule::Offset, percent = LengthRule::Percent;
    // Values come out in millimetres whatever the unit: 2,5 in unit 1 gives 25, and 1 in unit 2
    // gives 25.4. The limit applies after conversion, so 3937.01 in unit 2 is 100000.054 mm and
    // too long. With two decimals 0,001 would show as 0.00, which a size refuses. A percentage is
    // not converted.
    const struct {
        const char* text;
        int unit, decimals;
        LengthRule rule;
        TypedResult result;
        double value;
        const char* message;
    } cases[] = {
        {"2,5", 0, 2, size, TypedResult::Ok, 2.5, ""},
        {"2,5", 1, 3, size, TypedResult::Ok, 25, ""},
        {"1", 2, 4, size, TypedResult::Ok, 25.4, ""},
        {"100000", 0, 2, size, TypedResult::Ok, 100000, ""},
        {"10000", 1, 3, size, TypedResult::Ok, 100000, ""},
        {"0", 0, 2, size, TypedResult::OutOfRange, 0, "\"0\" is out of range. Type a length above 0 and up to 100 m."},
        {"0,001", 0, 2, size, TypedResult::OutOfRange, 0, "\"0,001\" is out of range. Type a length above 0 and up to 100 m."},
        {"-20", 0, 2, size, TypedResult::OutOfRange, 0, "\"-20\" is out of range. Type a length above 0 and up to 100 m."},
        {"q", 0, 2, size, TypedResult::NotANumber, 0, "\"q\" is not a number. Type a length above 0 and up to 100 m."},
        {"", 0, 2, size, TypedResult::NotANumber, 0, "The field is empty. Type a length above 0 and up to 100 m."},
        {"1e30", 0, 2, size, TypedResult::NotANumber, 0, "\"1e30\" is not a number. Type a length above 0 and up to 100 m."},
        {"100000.01", 0, 2, size, TypedResult::OutOfRange, 0, "\"100000.01\" is out of range. Type a length above 0 and up to 100 m."},
        {"3937.01", 2, 4, size, TypedResult::OutOfRange, 0, "\"3937.01\" is out of range. Type a length above 0 and up to 100 m."},
        {"0", 0, 2, offset, TypedResult::Ok, 0, ""},
        {"-1", 0, 2, offset, TypedResult::OutOfRange, 0, "\"-1\" is out of range. Type a length from 0 up to 100 m."},
        {"50", 0, 2, percent, TypedResult::Ok, 50, ""},
        {"0", 0, 2, percent, TypedResult::OutOfRange, 0, "\"0\" is out of range. Type a percentage above 0."},
        {"x%", 0, 2, percent, TypedResult::NotANumber, 0, "\"x%\" is not a number. Type a percentage above 0."},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(CheckTypedLength(c.text, c.unit, c.decimals, c.rule, &v), c.result) << c.text;
        if (c.result == TypedResult::Ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
        // The refusal takes no unit, so it names the limit as 100 m even when the field is in
        // another unit.
        EXPECT_EQ(LengthRefusal(c.result, c.text, c.rule), c.message) << c.text;
    }
}

}  // namespace
