/*
 * Reads PDF functions of types 0, 2, 3 and 4 and computes their values. Read goes through
 * ReadPart, which checks the counts that evaluation later indexes by and sets type last, so a
 * function that failed to read gives no values. Type 3 holds further functions read the same way;
 * type 4 is compiled from its text by Words and CompileBlock into a flat list of steps that
 * Calculate runs on a stack. Evaluate clips the inputs to the domain, works them out by type, then
 * clips the results to the range. It changes nothing in the object, so one read serves many
 * evaluations.
 */
#include "import/PdfFunction.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Push and the two jumps are made by CompileBlock and have no name in kOperators, so a program
// cannot spell them. A Step's value is the number itself for Push and a count of steps to skip for
// the jumps.
enum Op : uint8_t {
    Push, JumpUnless, Jump,
    Abs, Add, Atan, Ceiling, Cos, Cvi, Cvr, Div, Exp, Floor, Idiv, Ln, Log, Mod, Mul, Neg, Round, Sin, Sqrt, Sub,
    Truncate, And, Bitshift, Eq, False, Ge, Gt, Le, Lt, Ne, Not, Or, True, Xor, Copy, Dup, Exch, Index, Pop, Roll,
};

// Searched while compiling; running a program switches on the Op and compares no names. The words
// if and ifelse are absent because CompileBlock turns them into jumps.
const struct {
    const char* name;
    Op op;
} kOperators[] = {
    {"abs", Abs},     {"add", Add},       {"atan", Atan},   {"ceiling", Ceiling}, {"cos", Cos},     {"cvi", Cvi},
    {"cvr", Cvr},     {"div", Div},       {"exp", Exp},     {"floor", Floor},     {"idiv", Idiv},   {"ln", Ln},
    {"log", Log},     {"mod", Mod},       {"mul", Mul},     {"neg", Neg},         {"round", Round}, {"sin", Sin},
    {"sqrt", Sqrt},   {"sub", Sub},       {"truncate", Truncate}, {"and", And},   {"bitshift", Bitshift},
    {"eq", Eq},       {"false", False},   {"ge", Ge},       {"gt", Gt},           {"le", Le},       {"lt", Lt},
    {"ne", Ne},       {"not", Not},       {"or", Or},       {"true", True},       {"xor", Xor},     {"copy", Copy},
    {"dup", Dup},     {"exch", Exch},     {"index", Index}, {"pop", Pop},         {"roll", Roll},
};

// Maps x from x0..x1 to y0..y1 without clamping: 5 in 0..10 becomes 127.5 in 0..255. An interval
// of no width gives y0 instead of dividing by zero.
double Interpolate(double x, double x0, double x1, double y0, double y1)
{
    return x1 == x0 ? y0 : y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

// The bounds may come in either order, as a file may give them reversed: 5 held to 3 and 1 is 3.
// Not-a-number becomes lo, since comparisons would let it slip through.
double Clip(double v, double lo, double hi)
{
    if (std::isnan(v))
        return lo;
    return std::max(std::min(lo, hi), std::min(std::max(lo, hi), v));
}

// The words of a calculator program: "{", "}", numbers and operator names.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    for (size_t p = 0; p < text.size();) {
        const char c = text[p];
        if (c == '%') {
            while (p < text.size() && text[p] != '\n' && text[p] != '\r')
                ++p;
        } else if (c == '{' || c == '}') {
            words.emplace_back(1, c);
            ++p;
        } else if (std::strchr(" \t\r\n\f", c) || c == '\0') {
            ++p;
        } else {
            // A word ends at a brace or a comment as well as at white space, so "{dup mul}" gives
            // the four words "{", "dup", "mul" and "}".
            size_t q = p;
            while (q < text.size() && !std::strchr(" \t\r\n\f{}%", text[q]) && text[q] != '\0')
                ++q;
            words.emplace_back(text, p, q - p);
            p = q;
        }
    }
    return words;
}

// The whole word must be used up, so "12abc" is no number and goes on to the operator names. A
// leading plus is skipped because from_chars does not take one.
bool ReadNumber(const std::string& w, double* v)
{
    const char* b = w.data();
    const char* e = b + w.size();
    if (b != e && *b == '+')
        ++b;
    // Declared out here because b and e may point into it when from_chars runs.
    std::string tmp;
    // "5." and ".5" are numbers; from_chars wants a digit on each side of the point.
    if (b != e && (*b == '.' || (*b == '-' && b + 1 != e && b[1] == '.'))) {
        // "-.5" becomes "-0.5" and ".5" becomes "0.5".
        tmp = *b == '-' ? "-0" + std::string(b + 1, e) : "0" + std::string(b, e);
        b = tmp.data();
        e = b + tmp.size();
    }
    auto r = std::from_chars(b, e, *v);
    return r.ec == std::errc() && r.ptr == e;
}

// Compiles the words of one procedure (after its "{") up to its "}"; false when the program is
// not one of the calculator's.
bool CompileBlock(const std::vector<std::string>& words, size_t& i, std::vector<cPdfFunction::Step>& out, int depth)
{
    // Bounds the recursion, so a long run of opening braces cannot exhaust the call stack.
    if (depth > 64)
        return false;
    while (i < words.size()) {
        const std::string& w = words[i++];
        if (out.size() > cPdfFunction::kMaxProgram)
            return false;
        if (w == "}")
            return true;
        if (w == "{") {
            // The condition's steps already stand in out. The branches are compiled apart because
            // their lengths must be known before the jump in front of them can be written.
            std::vector<cPdfFunction::Step> first, second;
            if (!CompileBlock(words, i, first, depth + 1) || i >= words.size())
                return false;
            if (words[i] == "{") {
                ++i;
                if (!CompileBlock(words, i, second, depth + 1) || i >= words.size() || words[i] != "ifelse")
                    return false;
                ++i;
                // The extra step is the Jump that closes the first branch. "{pop 0} {2 mul}
                // ifelse" becomes JumpUnless 3, pop, push 0, Jump 2, push 2, mul: when false, 3
                // steps are skipped and the run goes on at push 2. The counts are relative, so a
                // compiled block can be inserted into an outer one unchanged.
                out.push_back({JumpUnless, double(first.size() + 1)});
                out.insert(out.end(), first.begin(), first.end());
                out.push_back({Jump, double(second.size())});
                out.insert(out.end(), second.begin(), second.end());
            } else if (words[i] == "if") {
                ++i;
                out.push_back({JumpUnless, double(first.size())});
                out.insert(out.end(), first.begin(), first.end());
            } else {
                return false;
            }
            continue;
        }
        double v = 0;
        if (ReadNumber(w, &v)) {
            out.push_back({Push, v});
            continue;
        }
        bool known = false;
        for (const auto& o : kOperators)
            if (w == o.name) {
                out.push_back({o.op, 0});
                known = true;
                break;
            }
        if (!known)
            return false;
    }
    // The words ran out before the closing brace.
    return false;
}

// The calculator's integers are 32 bits wide; a larger number is held at the nearest end.
int64_t Int32(double v)
{
    // Written as a negated comparison so that not-a-number lands here too and gives 0. In range,
    // the cast drops the fraction: -2.9 becomes -2.
    if (!(v > -2147483648.0))
        return v < 0 ? -2147483648LL : 0;
    return v < 2147483647.0 ? int64_t(v) : 2147483647LL;
}

// A value of the calculator: an integer, a real or a boolean.
struct Value {
    // A boolean is held as 1 or 0, and a 32-bit integer fits a double exactly, so one field serves
    // the three kinds.
    double v;
    enum Kind : uint8_t { Int, Real, Bool } kind;
};

}

bool cPdfFunction::Read(cPdfFile& file, PdfObject object)
{
    // One budget is shared by the whole tree of parts, so functions nested in functions cannot
    // multiply beyond it; the depth bound alone would not stop wide trees.
    int budget = kMaxParts;
    return ReadPart(file, object, 0, budget);
}

bool cPdfFunction::ReadPart(cPdfFile& file, PdfObject object, int depth, int& budget)
{
    // Stays -1 until a branch below has read all it needs, which keeps Evaluate away from
    // half-filled arrays.
    type = -1;
    if (--budget < 0 || depth > kMaxDepth || !object.isInitialized() || !(object.isDictionary() || object.isStream()))
        return false;
    double t = -1;
    if (!cPdfFile::Number(cPdfFile::Entry(object, "FunctionType"), &t))
        return false;
    domain = cPdfFile::Numbers(cPdfFile::Entry(object, "Domain"));
    range = cPdfFile::Numbers(cPdfFile::Entry(object, "Range"));
    // Domain and Range are pairs of low and high. Evaluate reads both ends of each input's pair
    // unchecked, so an odd count is refused here. An absent Range passes, and the types that need
    // one test for it themselves.
    if (domain.size() < 2 || domain.size() % 2 || range.size() % 2)
        return false;
    const size_t m = Inputs();
    if (t == 0) {
        const size_t n = range.size() / 2;
        std::vector<double> sizes = cPdfFile::Numbers(cPdfFile::Entry(object, "Size"));
        double bits = 0;
        cPdfFile::Number(cPdfFile::Entry(object, "BitsPerSample"), &bits);
        const int bps = int(bits);
        if (n == 0 || sizes.size() != m || !(bps == 1 || bps == 2 || bps == 4 || bps == 8 || bps == 12 ||
                                              bps == 16 || bps == 24 || bps == 32))
            return false;
        // Counts the stored values: 3 outputs on a grid of 16 by 16 are 768. The division tests
        // the bound before multiplying, so the product cannot overflow, and the negated comparison
        // refuses a size that is not a number.
        size_t count = n;
        for (double s : sizes) {
            if (!(s >= 1) || s > double(kMaxSamples) || count > kMaxSamples / size_t(s))
                return false;
            size.push_back(int(s));
            count *= size_t(s);
        }
        encode = cPdfFile::Numbers(cPdfFile::Entry(object, "Encode"));
        // Without a usable Encode, the domain is spread over the whole grid: a size of 256 gives 0
        // to 255.
        if (encode.size() != 2 * m) {
            encode.clear();
            for (int s : size) {
                encode.push_back(0);
                encode.push_back(s - 1);
            }
        }
        decode = cPdfFile::Numbers(cPdfFile::Entry(object, "Decode"));
        if (decode.size() != 2 * n)
            decode = range;
        std::string data;
        // Short data is refused, since the unpacking below reads without checking the end: 768
        // values of 12 bits need 1152 bytes.
        if (!file.StreamData(object, data) || data.size() * 8 < count * size_t(bps))
            return false;
        samples.resize(count);
        // The largest value a sample can hold, 255 for 8 bits, so the stored samples run from 0 to
        // 1 whatever their width.
        const double top = std::ldexp(1.0, bps) - 1;
        uint64_t acc = 0;
        int held = 0;
        size_t at = 0;
        for (size_t k = 0; k < count; ++k) {
            // Samples are packed high bit first with no padding between them. With 12 bits, the
            // bytes AB CD EF give ABC after two bytes, with 4 bits held over, and DEF after the
            // third. Bits already used stay in acc and are masked off.
            while (held < bps) {
                acc = (acc << 8) | static_cast<unsigned char>(data[at++]);
                held += 8;
            }
            held -= bps;
            const uint64_t s = (acc >> held) & ((uint64_t(1) << bps) - 1);
            samples[k] = double(s) / top;
        }
        type = 0;
        return true;
    }
    if (t == 2) {
        c0 = cPdfFile::Numbers(cPdfFile::Entry(object, "C0"));
        c1 = cPdfFile::Numbers(cPdfFile::Entry(object, "C1"));
        if (c0.empty())
            c0 = {0};
        if (c1.empty())
            c1 = {1};
        // Evaluate indexes c1 by the length of c0, so both must have the same one. The defaults
        // above, 0 and 1, make a function of one output.
        if (c0.size() != c1.size() || !cPdfFile::Number(cPdfFile::Entry(object, "N"), &exponent))
            return false;
        type = 2;
        return true;
    }
    if (t == 3) {
        PdfObject functions = cPdfFile::Entry(object, "Functions");
        // The part is chosen by comparing a single input with the bounds, so more inputs make no
        // sense here.
        if (m != 1 || !functions.isArray() || functions.getArrayNItems() < 1)
            return false;
        const int k = functions.getArrayNItems();
        for (int i = 0; i < k; ++i) {
            auto part = std::make_shared<cPdfFunction>();
            if (!part->ReadPart(file, functions.getArrayItem(i), depth + 1, budget))
                return false;
            parts.push_back(std::move(part));
        }
        bounds = cPdfFile::Numbers(cPdfFile::Entry(object, "Bounds"));
        encode = cPdfFile::Numbers(cPdfFile::Entry(object, "Encode"));
        // The parts meet at k - 1 bounds and each takes a pair from Encode: 3 parts need 2 bounds
        // and 6 numbers.
        if (bounds.size() != size_t(k - 1) || encode.size() != size_t(2 * k))
            return false;
        type = 3;
        return true;
    }
    if (t == 4) {
        std::string text;
        // The range is required because it tells how many results Calculate takes off the stack.
        if (range.empty() || !file.StreamData(object, text) || !Compile(text))
            return false;
        type = 4;
        return true;
    }
    return false;
}

bool cPdfFunction::Compile(const std::string& text)
{
    std::vector<std::string> words = Words(text);
    size_t i = 0;
    // CompileBlock expects to start behind the opening brace. It returns at the matching one, and
    // words after that are not looked at.
    if (words.empty() || words[0] != "{")
        return false;
    ++i;
    program.clear();
    return CompileBlock(words, i, program, 0);
}

// The range decides where there is one. Without it, type 2 goes by its C0 and type 3 by its first
// part; types 0 and 4 are not read without a range.
size_t cPdfFunction::Outputs() const
{
    if (!range.empty())
        return range.size() / 2;
    if (type == 2)
        return c0.size();
    if (type == 3 && !parts.empty())
        return parts[0]->Outputs();
    return 0;
}

std::vector<double> cPdfFunction::Evaluate(const std::vector<double>& given) const
{
    std::vector<double> out;
    if (type < 0)
        return out;
    const size_t m = Inputs();
    std::vector<double> in(m, 0.0);
    // Inputs that were not given count as 0 before clipping, and surplus ones are ignored.
    for (size_t i = 0; i < m; ++i)
        in[i] = Clip(i < given.size() ? given[i] : 0.0, domain[2 * i], domain[2 * i + 1]);
    switch (type) {
    case 0:
        Sampled(in, out);
        break;
    case 2: {
        double x = in[0];
        // A fractional power of a negative number has no value; an inverse power of 0 neither.
        double p = x < 0 && exponent != std::floor(exponent) ? 0 : x == 0 && exponent < 0 ? 0 : std::pow(x, exponent);
        // With C0 1, C1 0 and exponent 1, an input of 0.25 gives 0.75.
        for (size_t j = 0; j < c0.size(); ++j)
            out.push_back(c0[j] + p * (c1[j] - c0[j]));
        break;
    }
    case 3: {
        const double x = in[0];
        size_t i = 0;
        // An input equal to a bound belongs to the part above it. With domain 0 to 1, one bound at
        // 0.5 and Encode 0 1 0 1, an input of 0.75 picks part 1 and reaches it as 0.5. The index
        // stops at bounds.size(), the last part.
        while (i < bounds.size() && x >= bounds[i])
            ++i;
        const double low = i == 0 ? domain[0] : bounds[i - 1];
        const double high = i == bounds.size() ? domain[1] : bounds[i];
        out = parts[i]->Evaluate({Interpolate(x, low, high, encode[2 * i], encode[2 * i + 1])});
        break;
    }
    case 4:
        Calculate(in, out);
        break;
    }
    for (size_t j = 0; j < out.size() && 2 * j + 1 < range.size(); ++j)
        out[j] = Clip(out[j], range[2 * j], range[2 * j + 1]);
    // Without a range nothing has held the values yet, so a power that overflowed is turned into 0
    // here.
    for (double& v : out)
        if (!std::isfinite(v))
            v = 0;
    return out;
}

void cPdfFunction::Sampled(const std::vector<double>& in, std::vector<double>& out) const
{
    const size_t m = in.size();
    const size_t n = range.size() / 2;
    // Each input's place among the samples, and its two neighbours' weights.
    std::vector<int> low(m);
    std::vector<double> frac(m);
    for (size_t i = 0; i < m; ++i) {
        double e = Interpolate(in[i], domain[2 * i], domain[2 * i + 1], encode[2 * i], encode[2 * i + 1]);
        e = Clip(e, 0, size[i] - 1);
        // Held one below the last sample so that an upper neighbour exists: with 256 samples, the
        // place 255 gives low 254 and frac 1. A single sample gives low 0 and no fraction.
        low[i] = std::min(int(std::floor(e)), std::max(0, size[i] - 2));
        frac[i] = size[i] > 1 ? e - low[i] : 0;
    }
    // Between the samples around the point, linearly in each input (8 inputs at most; beyond
    // that the sample below the point serves).
    const size_t corners = m <= 8 ? size_t(1) << m : 1;
    out.assign(n, 0.0);
    // Bit i of c chooses the upper neighbour of input i, and the weights of the corners add up to
    // 1. With two inputs at fractions 0.25 and 0.5, corner 0 weighs 0.75 * 0.5 = 0.375 and corner
    // 3 weighs 0.125.
    for (size_t c = 0; c < corners; ++c) {
        double weight = 1;
        size_t index = 0, stride = 1;
        for (size_t i = 0; i < m; ++i) {
            const bool up = m <= 8 && ((c >> i) & 1);
            weight *= up ? frac[i] : (m <= 8 ? 1 - frac[i] : 1);
            const int at = std::min(low[i] + (up ? 1 : 0), size[i] - 1);
            // The first input varies fastest in the table: on a grid 16 wide, the point (3, 2) is
            // 3 + 2 * 16 = 35. The n outputs of a point lie side by side, hence index * n below.
            index += size_t(at) * stride;
            stride *= size_t(size[i]);
        }
        if (weight == 0)
            continue;
        for (size_t j = 0; j < n; ++j)
            out[j] += weight * samples[index * n + j];
    }
    // Brings the 0 to 1 of the stored samples to the output's scale: 0.5 with a Decode of 0 to 100
    // is 50.
    for (size_t j = 0; j < n; ++j)
        out[j] = decode[2 * j] + out[j] * (decode[2 * j + 1] - decode[2 * j]);
}

void cPdfFunction::Calculate(const std::vector<double>& in, std::vector<double>& out) const
{
    constexpr size_t kMaxStack = 1000;
    std::vector<Value> s;
    s.reserve(in.size() + 16);
    // Pushed in order, so the last input is on top when the program starts.
    for (double v : in)
        s.push_back({v, Value::Real});
    // A program that breaks a rule ends at once with a zero for each output, so callers still get
    // the number of values they expect.
    auto fail = [&out, this]() {
        out.assign(Outputs(), 0.0);
    };
    auto integer = [](double v) { return Value{double(Int32(v)), Value::Int}; };
    for (size_t pc = 0; pc < program.size(); ++pc) {
        const Step& step = program[pc];
        // A step adds one value at most, except Copy, which makes its own check, so testing before
        // each step bounds the stack.
        if (s.size() >= kMaxStack)
            return fail();
        // The height before the step; it is stale once something has been popped, so Copy, Index
        // and Roll ask s.size() again.
        const size_t have = s.size();
        auto need = [&](size_t k) { return have >= k; };
        switch (step.op) {
        case Push:
            s.push_back({step.value, step.value == std::trunc(step.value) && std::fabs(step.value) < 2147483648.0
                                         ? Value::Int
                                         : Value::Real});
            break;
        case JumpUnless:
            if (!need(1))
                return fail();
            // The loop's own ++pc comes on top: a value of 3 skips the next 3 steps and goes on at
            // the fourth.
            if (s.back().v == 0)
                pc += size_t(step.value);
            s.pop_back();
            break;
        case Jump:
            pc += size_t(step.value);
            break;
        case True:
        case False:
            s.push_back({step.op == True ? 1.0 : 0.0, Value::Bool});
            break;
        case Abs: case Neg: case Ceiling: case Floor: case Round: case Truncate: case Cvi: case Cvr:
        case Sqrt: case Sin: case Cos: case Ln: case Log: case Not: {
            if (!need(1))
                return fail();
            Value& a = s.back();
            const double x = a.v;
            switch (step.op) {
            case Abs: a.v = std::fabs(x); break;
            case Neg: a.v = -x; break;
            case Ceiling: a.v = std::ceil(x); break;
            case Floor: a.v = std::floor(x); break;
            // Halves go up, unlike std::round for negative numbers: 2.5 gives 3 and -2.5 gives -2.
            case Round: a.v = std::floor(x + 0.5); break;
            case Truncate: a.v = std::trunc(x); break;
            case Cvi: a = integer(x); break;
            case Cvr: a.kind = Value::Real; break;
            case Sqrt:
                if (x < 0)
                    return fail();
                a = {std::sqrt(x), Value::Real};
                break;
            // Angles are in degrees: 30 gives 0.5.
            case Sin: a = {std::sin(x * M_PI / 180), Value::Real}; break;
            case Cos: a = {std::cos(x * M_PI / 180), Value::Real}; break;
            case Ln:
            case Log:
                if (x <= 0)
                    return fail();
                a = {step.op == Ln ? std::log(x) : std::log10(x), Value::Real};
                break;
            case Not:
                // A boolean is negated logically, a number bit by bit: 52 becomes -53.
                a.v = a.kind == Value::Bool ? double(x == 0) : double(~Int32(x));
                break;
            }
            break;
        }
        case Add: case Sub: case Mul: case Div: case Idiv: case Mod: case Atan: case Exp: case And: case Or:
        case Xor: case Bitshift: case Eq: case Ne: case Gt: case Ge: case Lt: case Le: {
            if (!need(2))
                return fail();
            // Copied, because the pop ends its place on the stack. The value below it is the first
            // operand and is overwritten by the result: "5 3 sub" leaves 2.
            const Value b = s.back();
            s.pop_back();
            Value& a = s.back();
            const bool ints = a.kind == Value::Int && b.kind == Value::Int;
            const Value::Kind arith = ints ? Value::Int : Value::Real;
            switch (step.op) {
            case Add: a = {a.v + b.v, arith}; break;
            case Sub: a = {a.v - b.v, arith}; break;
            case Mul: a = {a.v * b.v, arith}; break;
            case Div:
                if (b.v == 0)
                    return fail();
                a = {a.v / b.v, Value::Real};
                break;
            case Idiv:
            case Mod: {
                // In 64 bits even the smallest integer divided by -1 does not overflow. Both
                // results follow truncation toward zero: -7 and 2 give -3 and -1.
                const int64_t x = Int32(a.v), y = Int32(b.v);
                if (y == 0)
                    return fail();
                a = {double(step.op == Idiv ? x / y : x % y), Value::Int};
                break;
            }
            case Atan: {
                if (a.v == 0 && b.v == 0)
                    return fail();
                // The first operand is the numerator, the second the denominator, and the angle is
                // brought to 0 to 360: "-1 0 atan" is 270, not -90.
                double deg = std::atan2(a.v, b.v) * 180 / M_PI;
                a = {deg < 0 ? deg + 360 : deg, Value::Real};
                break;
            }
            case Exp: a = {std::pow(a.v, b.v), Value::Real}; break;
            case And:
            case Or:
            case Xor: {
                const int64_t x = Int32(a.v), y = Int32(b.v);
                const int64_t r = step.op == And ? (x & y) : step.op == Or ? (x | y) : (x ^ y);
                // Two booleans give a boolean, so that a following not is still the logical one.
                a = {double(r), a.kind == Value::Bool && b.kind == Value::Bool ? Value::Bool : Value::Int};
                break;
            }
            case Bitshift: {
                const uint32_t u = uint32_t(Int32(a.v));
                const int64_t k = Int32(b.v);
                // A positive count shifts left, a negative one right. Counts of 32 and beyond are
                // taken out first, as C++ leaves such shifts undefined. Being unsigned, the right
                // shift fills with zeros: -1 shifted by -28 is 15.
                const uint32_t r = k >= 32 || k <= -32 ? 0 : k >= 0 ? u << k : u >> -k;
                a = {double(int32_t(r)), Value::Int};
                break;
            }
            case Eq: a = {double(a.v == b.v), Value::Bool}; break;
            case Ne: a = {double(a.v != b.v), Value::Bool}; break;
            case Gt: a = {double(a.v > b.v), Value::Bool}; break;
            case Ge: a = {double(a.v >= b.v), Value::Bool}; break;
            case Lt: a = {double(a.v < b.v), Value::Bool}; break;
            case Le: a = {double(a.v <= b.v), Value::Bool}; break;
            }
            break;
        }
        case Dup:
            if (!need(1))
                return fail();
            s.push_back(s.back());
            break;
        case Pop:
            if (!need(1))
                return fail();
            s.pop_back();
            break;
        case Exch:
            if (!need(2))
                return fail();
            std::swap(s[have - 1], s[have - 2]);
            break;
        case Copy: {
            if (!need(1))
                return fail();
            const double k = s.back().v;
            s.pop_back();
            // The count itself is already popped, so it may reach down to the bottom of the stack
            // but no further; the comparison also refuses not-a-number.
            if (!(k >= 0 && k <= double(s.size())) || s.size() + size_t(k) >= kMaxStack)
                return fail();
            // Fixed before the pushes make the stack grow: "a b 2 copy" leaves a b a b.
            const size_t from = s.size() - size_t(k);
            for (size_t j = 0; j < size_t(k); ++j)
                s.push_back(s[from + j]);
            break;
        }
        case Index: {
            if (!need(1))
                return fail();
            const double k = s.back().v;
            s.pop_back();
            // Counted from the top, starting at 0, so the count must be below the height: "a b c 1
            // index" pushes b.
            if (!(k >= 0 && k < double(s.size())))
                return fail();
            s.push_back(s[s.size() - 1 - size_t(k)]);
            break;
        }
        case Roll: {
            if (!need(2))
                return fail();
            const int64_t j = Int32(s.back().v);
            s.pop_back();
            const double nk = s.back().v;
            s.pop_back();
            if (!(nk >= 0 && nk <= double(s.size())))
                return fail();
            const int64_t n = int64_t(nk);
            if (n > 0) {
                // Brings a negative or oversized turn into 0 to n - 1. For "a b c 3 -1 roll" it is
                // 2, and the rotation leaves b c a; with 1 it would leave c a b.
                const int64_t shift = ((j % n) + n) % n;
                std::rotate(s.end() - n, s.end() - shift, s.end());
            }
            break;
        }
        default:
            return fail();
        }
    }
    // The results are the topmost n values, lowest first; what lies below them is ignored. A stack
    // of 1 2 3 with two outputs gives 2 and 3.
    const size_t n = Outputs();
    if (s.size() < n)
        return fail();
    out.clear();
    for (size_t j = s.size() - n; j < s.size(); ++j)
        out.push_back(s[j].v);
}
