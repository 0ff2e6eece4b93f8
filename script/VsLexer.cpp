/*
 * Turns script text into tokens for the parser. The scanner skips white space and comments, then
 * chooses by the next character between string, number, operator and word. Apart from strings and
 * comments, a token's length is first measured by peeking and the characters are consumed
 * afterwards, so a rule that does not match leaves the input untouched. A character of 0 means the
 * end of the input. Text of strings and identifiers is allocated with malloc and handed over in
 * the token value.
 */
#include "script/VsLexer.h"

#include "script/VsParseContext.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Word {
    const char *text;
    int token;
    double number;
};

// Matching is exact: "true" and "TRUE" are the number 1, while "True" is an ordinary identifier.
const Word kWords[] = {
    {"function", VsTokFunction, 0}, {"if", VsTokIf, 0},           {"else", VsTokElse, 0},
    {"for", VsTokFor, 0},           {"in", VsTokIn, 0},           {"while", VsTokWhile, 0},
    {"with", VsTokWith, 0},         {"break", VsTokBreak, 0},     {"continue", VsTokContinue, 0},
    {"return", VsTokReturn, 0},     {"true", VsTokNumber, 1},     {"TRUE", VsTokNumber, 1},
    {"false", VsTokNumber, 0},      {"FALSE", VsTokNumber, 0},
};

const char *const kReserved[] = {
    "abstract", "boolean", "byte", "case", "catch", "char", "class", "const", "default",
    "do", "double", "extends", "final", "finally", "float", "goto", "implements", "import",
    "instanceof", "int", "interface", "long", "native", "new", "null", "package", "private",
    "protected", "public", "short", "static", "super", "switch", "synchronized", "this",
    "throw", "throws", "transient", "try", "var", "void"};

struct Op {
    const char *text;
    int token;
};

// Longest first, so the first match is the longest.
const Op kOperators[] = {
    {">>>=", VsTokUshrEq}, {">>>", VsTokUshr}, {">>=", VsTokShrEq}, {"<<=", VsTokShlEq},
    {">=", VsTokGe},       {"==", VsTokEq},    {"<=", VsTokLe},     {"!=", VsTokNe},
    {">>", VsTokShr},      {"<<", VsTokShl},   {"&&", VsTokAndAnd}, {"||", VsTokOrOr},
    {"+=", VsTokPlusEq},   {"-=", VsTokMinusEq}, {"*=", VsTokMulEq}, {"/=", VsTokDivEq},
    {"%=", VsTokModEq},    {"&=", VsTokAndEq}, {"^=", VsTokXorEq},  {"|=", VsTokOrEq},
    {"++", VsTokInc},      {"--", VsTokDec},
};
// Each of these is its own token code.
const char kSingleOperators[] = ",><=|&^+-*/%!.[]?:~";

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isOctal(int c) { return c >= '0' && c <= '7'; }
bool isHex(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Plain ASCII ranges keep the result independent of the locale.
bool isWordStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isWordChar(int c) { return isWordStart(c) || isDigit(c); }
bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A token of n characters needs n + 1 places of token text (one character is
// read past it).
bool tooLong(int n) { return n + 1 > VsLexer::TokenLimit; }

int reportTooLong()
{
    std::printf("Input string too long, limit %d\n", int(VsLexer::TokenLimit));
    std::fflush(stdout);
    char message[64];
    std::snprintf(message, sizeof message, "Input string too long, limit %d",
                  int(VsLexer::TokenLimit));
    VsParseContext::reportError(message);
    return VsTokTooLong;
}

// Length of a decimal number at p (0 when none): digits, an optional point
// and digits, or a point and digits; then an optional complete exponent.
int decimalLength(const VsParseContext &ctx)
{
    int n = 0;
    int intDigits = 0;
    while (isDigit(ctx.peekChar(n)))
        ++n, ++intDigits;
    if (ctx.peekChar(n) == '.') {
        int fracStart = n + 1;
        int m = fracStart;
        while (isDigit(ctx.peekChar(m)))
            ++m;
        // A point without digits on either side is an operator, not a number; "7." and ".5" both
        // count.
        if (intDigits == 0 && m == fracStart)
            return 0;
        n = m;
    } else if (intDigits == 0) {
        return 0;
    }
    int e = ctx.peekChar(n);
    if (e == 'e' || e == 'E') {
        int m = n + 1;
        if (ctx.peekChar(m) == '+' || ctx.peekChar(m) == '-')
            ++m;
        // Without a digit the exponent is left out: "2e+" has length 1, and the "e" is scanned
        // next as a word.
        if (isDigit(ctx.peekChar(m))) {
            while (isDigit(ctx.peekChar(m)))
                ++m;
            n = m;
        }
    }
    return n;
}

double integerValue(const std::string &text, int base)
{
    // Saturates like a 32-bit long.
    errno = 0;
    // The text carries no sign, so only the upper bound matters: hex FFFFFFFF is 4294967295 and
    // becomes 2147483647.
    long long v = std::strtoll(text.c_str(), nullptr, base);
    if (errno == ERANGE || v > 2147483647LL)
        return 2147483647.0;
    return double(v);
}

// Consumes characters the caller has already measured with peekChar, so n must not reach past the
// end of the input.
std::string take(VsParseContext &ctx, int n)
{
    std::string s;
    s.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        s += char(ctx.readChar());
    return s;
}

// Expects the opening quote to be consumed. Only the same kind of quote closes the string, a
// backslash gets no special treatment here, and the token limit does not apply because the buffer
// grows.
int scanString(VsParseContext &ctx, int quote, VsTokenValue &value)
{
    std::size_t size = 64, used = 0;
    char *buf = static_cast<char *>(std::malloc(size));
    if (!buf)
        throw std::bad_alloc();
    for (;;) {
        int c = ctx.readChar();
        if (c == 0) {
            std::free(buf);
            return VsTokUnterminated;
        }
        if (c == quote)
            break;
        // Keeps one place for the terminator: a buffer of 64 grows once 63 characters are stored
        // and another arrives.
        if (used + 1 >= size) {
            size *= 2;
            // The result goes to a second pointer because a failed realloc leaves the old block
            // allocated, and it must still be freed.
            char *grown = static_cast<char *>(std::realloc(buf, size));
            if (!grown) {
                std::free(buf);
                throw std::bad_alloc();
            }
            buf = grown;
        }
        buf[used++] = char(c);
    }
    buf[used] = '\0';
    value.text = buf;
    return VsTokString;
}

// Drops a token too long to scan and reports it.
int dropTooLong(VsParseContext &ctx, int n)
{
    // The characters are consumed even though they are useless, so that the next scan starts
    // behind them.
    take(ctx, n);
    return reportTooLong();
}

// Skips a block comment after its "/*": VsTokEnd once it is closed, else
// VsTokUnterminated.
int skipBlockComment(VsParseContext &ctx)
{
    for (;;) {
        int d = ctx.readChar();
        if (d == 0)
            return VsTokUnterminated;
        if (d != '*')
            continue;
        int e = ctx.readChar();
        if (e == '/')
            return VsTokEnd;
        if (e == 0)
            return VsTokUnterminated;
        ctx.unreadChar();
    }
}

// The longest of an octal, a hex and a decimal number starting with `c`.
int scanNumber(VsParseContext &ctx, int c, VsTokenValue &value)
{
    int octal = 0, hex = 0;
    if (c == '0') {
        octal = 1;
        while (isOctal(ctx.peekChar(octal)))
            ++octal;
        int x = ctx.peekChar(1);
        // Needs a hex digit after the "x"; otherwise "0x" is the number 0 followed by a word.
        if ((x == 'x' || x == 'X') && isHex(ctx.peekChar(2))) {
            hex = 2;
            while (isHex(ctx.peekChar(hex)))
                ++hex;
        }
    }
    int decimal = decimalLength(ctx);
    // The longest reading wins and a tie stays with the earlier one. "017" is three long both as
    // octal and as decimal, so it is octal 15; "019" is two long as octal but three as decimal, so
    // it is 19.
    int n = octal;
    int rule = 6;
    if (hex > n)
        n = hex, rule = 7;
    if (decimal > n)
        n = decimal, rule = 8;
    if (tooLong(n))
        return dropTooLong(ctx, n);
    std::string text = take(ctx, n);
    if (rule == 6)
        value.number = integerValue(text, 8);
    else if (rule == 7)
        value.number = integerValue(text.substr(2), 16);
    else {
        double d = 0.0;
        // Reads a point as the decimal separator whatever the locale.
        auto r = std::from_chars(text.data(), text.data() + text.size(), d);
        // from_chars leaves d unchanged when out of range, so strtod supplies the limit value,
        // such as infinity for "1e999".
        if (r.ec == std::errc::result_out_of_range)
            d = std::strtod(text.c_str(), nullptr);
        value.number = d;
    }
    return VsTokNumber;
}

// The operator starting with `c`, or 0 when none does.
int scanOperator(VsParseContext &ctx, int c)
{
    for (const Op &op : kOperators) {
        std::size_t len = std::strlen(op.text);
        bool match = true;
        // Peeks only, so a partial match such as ">>" against ">>>=" consumes nothing and the next
        // entry starts from the same place.
        for (std::size_t i = 0; i < len && match; ++i)
            match = ctx.peekChar(int(i)) == static_cast<unsigned char>(op.text[i]);
        if (match) {
            take(ctx, int(len));
            return op.token;
        }
    }
    // Here c must not be 0, because strchr would find the terminator; scan has already returned at
    // the end of the input.
    if (std::strchr(kSingleOperators, c)) {
        ctx.readChar();
        return c;
    }
    return 0;
}

// A keyword, a literal word, a reserved word or an identifier.
int scanWord(VsParseContext &ctx, VsTokenValue &value)
{
    int n = 0;
    while (isWordChar(ctx.peekChar(n)))
        ++n;
    if (tooLong(n))
        return dropTooLong(ctx, n);
    std::string word = take(ctx, n);
    // The complete run of word characters is compared, so "format" is not taken for "for".
    for (const Word &w : kWords)
        if (word == w.text) {
            value.number = w.number;
            return w.token;
        }
    for (const char *r : kReserved)
        if (word == r)
            return VsTokReserved;
    // Reserved words have returned by now without text; an identifier's copy must be freed by
    // whoever takes the token.
    value.text = static_cast<char *>(std::malloc(word.size() + 1));
    if (!value.text)
        throw std::bad_alloc();
    std::memcpy(value.text, word.c_str(), word.size() + 1);
    return VsTokIdentifier;
}

} // namespace

int VsLexer::scan(VsParseContext &ctx, VsTokenValue &value)
{
    // Clears the number and text of the previous token, so its text must have been taken over
    // before this call.
    value = VsTokenValue();
    for (;;) {
        int c = ctx.peekChar();
        if (c == 0)
            return VsTokEnd;

        if (isSpace(c)) {
            int n = 0;
            while (isSpace(ctx.peekChar(n)))
                ++n;
            // A run of white space falls under the token limit too: one of TokenLimit characters
            // or more is dropped and reported.
            if (tooLong(n))
                return dropTooLong(ctx, n);
            for (int i = 0; i < n; ++i)
                ctx.readChar();
            continue;
        }

        // Both comment tests must come before scanOperator, which would take the slash as a
        // division.
        if (c == '/' && ctx.peekChar(1) == '*') {
            ctx.readChar();
            ctx.readChar();
            if (skipBlockComment(ctx) != VsTokEnd)
                return VsTokUnterminated;
            continue;
        }
        if (c == '/' && ctx.peekChar(1) == '/') {
            // The end of the input closes a line comment as well, so a last line without a newline
            // is no error.
            for (int d = ctx.readChar(); d != 0 && d != '\n'; d = ctx.readChar()) {
            }
            continue;
        }

        if (c == '"' || c == '\'') {
            ctx.readChar();
            return scanString(ctx, c, value);
        }
        // A point starts a number only before a digit: ".5" is a number, while the point in "a.b"
        // goes on to scanOperator.
        if (isDigit(c) || (c == '.' && isDigit(ctx.peekChar(1))))
            return scanNumber(ctx, c, value);
        if (int op = scanOperator(ctx, c))
            return op;
        if (isWordStart(c))
            return scanWord(ctx, value);

        // Characters that no rule claims, such as braces and semicolons, are their own token
        // codes. Reading the character first keeps the next scan from meeting it again.
        ctx.readChar();
        return c;
    }
}
