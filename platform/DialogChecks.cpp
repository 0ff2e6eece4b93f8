/*
 * Gives the editing dialogs their number texts, input checks, relative paths and file filters. The
 * lenient readers take whatever number a text starts with, while exchangeNumber demands that the
 * whole text is one. A refused entry brings a message and is left selected, so that typing
 * replaces it; output parameters are written only when a check passes. Range messages and the
 * bounds put back into a box both go through FloatToText, so they read alike.
 */
#include "platform/DialogChecks.h"

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

QString FloatToText(float value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    const double v = double(value);
    const bool negative = v < 0;
    if (v == 0.0)
        return QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
    // All the digits of the binary value, then rounded by the first dropped
    // digit (5 or more rounds the magnitude up).
    std::vector<char> buf(400 + size_t(decimals));
    // The largest float has 39 digits before the point, so even with 40 spare decimals the text
    // fits the 400 extra characters. The spare digits keep snprintf's own rounding far behind the
    // digit tested below.
    std::snprintf(buf.data(), buf.size(), "%.*f", decimals + 40, std::fabs(v));
    QString full = QString::fromLatin1(buf.data());
    const int point = full.indexOf(QLatin1Char('.'));
    QString intPart = full.left(point);
    QString frac = full.mid(point + 1);
    const bool roundUp = frac.size() > decimals && frac.at(decimals) >= QLatin1Char('5');
    QString digits = intPart + frac.left(decimals);
    // dec is where the point belongs in digits, which holds none itself. 12.5 with 4 decimals
    // gives digits 125000 and dec 2.
    int dec = intPart.size();
    if (roundUp) {
        int i = digits.size() - 1;
        // Carries through trailing nines. 9.96 with 1 decimal starts as 99 and becomes 00; the
        // loop runs off the front, so a 1 is prepended and dec goes from 1 to 2, giving 10.0.
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++dec;
        }
    }
    // Each leading zero dropped moves the point left, so dec can turn negative. 0.0031 with 4
    // decimals goes from 00031 and dec 1 to 31 and dec -2; the two missing zeros are put back
    // after the point.
    while (!digits.isEmpty() && digits.at(0) == QLatin1Char('0')) {
        digits.remove(0, 1);
        --dec;
    }
    // Returns before the sign is written, so a tiny negative value does not read as -0.0.
    if (digits.isEmpty())
        return QStringLiteral("0.0");
    QString out;
    if (negative)
        out += QLatin1Char('-');
    if (dec <= 0)
        out += QLatin1Char('0');
    const int before = qMax(dec, 0);
    out += digits.left(before);
    // No decimals: a whole number without a trailing point.
    if (decimals == 0 && dec >= digits.size())
        return out;
    out += QLatin1Char('.');
    if (dec < 0)
        out += QString(-dec, QLatin1Char('0'));
    out += digits.mid(before);
    return out;
}

void ShowRangeMessage(const QString &low, const QString &high)
{
    showMessage(QStringLiteral("Please enter a number between ") + low + QStringLiteral(" and ") +
                    high,
                MsgIcon::Exclamation, MsgOk);
}

void ShowInvalidFileMessage()
{
    showMessage(QStringLiteral("You must select a valid file"), MsgIcon::Exclamation, MsgOk);
}

namespace {
bool isSep(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

QString firstComponent(const QString &s)
{
    for (int i = 0; i < s.size(); ++i)
        if (isSep(s[i]))
            return s.left(i);
    return s;
}

void stripLeadingSeps(QString &s)
{
    int i = 0;
    while (i < s.size() && isSep(s[i]))
        ++i;
    s.remove(0, i);
}
}  // namespace

QString MakeRelativePath(const QString &fromDir, const QString &toPath)
{
    // Paths on different drives differ in their first letter, and toPath then comes back as it is,
    // backslashes included.
    if (fromDir.isEmpty() || toPath.isEmpty() || fromDir.at(0) != toPath.at(0))
        return toPath;
    QString from = fromDir, to = toPath;
    for (QString *s : {&from, &to})
        if (s->size() > 2 && s->at(1) == QLatin1Char(':') && isSep(s->at(2)))
            s->remove(0, 2);
    for (;;) {
        // firstComponent is empty for a path that starts with a separator, so the separators must
        // go first; otherwise the loop would stop after one match.
        stripLeadingSeps(from);
        stripLeadingSeps(to);
        const QString a = firstComponent(from), b = firstComponent(to);
        if (a.isEmpty() || b.isEmpty() || a != b)
            break;
        from.remove(0, a.size());
        to.remove(0, b.size());
    }
    QString out;
    // Each folder left in from costs one step up. From /a/b/c to /a/d/e.gif, b and c are left,
    // which gives ../../d/e.gif.
    const QStringList rest = from.split(QRegularExpression(QStringLiteral("[/\\\\]")),
                                        Qt::SkipEmptyParts);
    for (int i = 0; i < rest.size(); ++i)
        out += QStringLiteral("../");
    out += to;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (out.startsWith(QLatin1Char('/')))
        out.remove(0, 1);
    return out;
}

QVector<FileFilter> filtersFromPairs(const QString &pairs)
{
    QVector<FileFilter> out;
    const QStringList parts = pairs.split(QLatin1Char('|'));
    // Splitting "Pictures|*.gif||" leaves two empty parts at the end, and the empty name stops the
    // loop. A pair with a name but no pattern is only skipped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        if (name.isEmpty())
            break;
        if (!pattern.isEmpty())
            out.push_back(FileFilter{name, pattern});
    }
    return out;
}

namespace {
// The longest number at the start of text (after blanks), as the C library
// reads it; empty when there is none.
QString numberPrefix(const QString &text, int maxChars, bool integer)
{
    // The exponent counts only when it has digits, so 2e yields 2 and 2e3x yields 2e3.
    static const QRegularExpression real(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QString t = maxChars >= 0 ? text.left(maxChars) : text;
    const QRegularExpressionMatch m = (integer ? whole : real).match(t);
    return m.hasMatch() ? m.captured(1) : QString();
}
}  // namespace

double textToDouble(const QString &text, int maxChars)
{
    const QString n = numberPrefix(text, maxChars, false);
    return n.isEmpty() ? 0.0 : n.toDouble();
}

bool readDouble(const QString &text, double &out, int maxChars)
{
    const QString n = numberPrefix(text, maxChars, false);
    if (n.isEmpty())
        return false;
    out = n.toDouble();
    return true;
}

long textToLong(const QString &text, int maxChars)
{
    const QString n = numberPrefix(text, maxChars, true);
    bool ok = false;
    const long v = n.toLong(&ok);
    // toLong fails on an empty text, leaving 0, and on overflow, where the sign picks the limit to
    // return.
    if (ok || n.isEmpty())
        return v;
    return n.startsWith(QLatin1Char('-')) ? LONG_MIN : LONG_MAX;
}

int runDialog(QDialog *dialog)
{
    return UiService::get().runModal(dialog) == QDialog::Accepted ? IdOk : IdCancel;
}

void replaceEditText(QLineEdit *edit, const QString &text)
{
    // setText drops the selection, so selectAll has to come second.
    edit->setText(text);
    edit->selectAll();
}

QString refuseOutOfRange(QLineEdit *box, float lo, int loDecimals, float hi, int hiDecimals,
                         bool above)
{
    const QString low = FloatToText(lo, loDecimals), high = FloatToText(hi, hiDecimals);
    ShowRangeMessage(low, high);
    const QString &bound = above ? high : low;
    replaceEditText(box, bound);
    return bound;
}

bool exchangeNumber(QLineEdit *edit, double lo, double hi, double &out)
{
    // Anchored at both ends: 12abc is refused here, though readDouble would take 12 from it.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?\\s*$"));
    if (!number.match(edit->text()).hasMatch()) {
        showMessage(QStringLiteral("Please enter a number."), MsgIcon::Exclamation, MsgOk);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    const double v = edit->text().trimmed().toDouble();
    if (v < lo || v > hi) {
        ShowRangeMessage(FloatToText(float(lo), 1), FloatToText(float(hi), 1));
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    out = v;
    return true;
}

bool exchangeText(QLineEdit *edit, int maxChars, QString &out)
{
    if (edit->text().size() > maxChars) {
        showMessage(QStringLiteral("Enter no more than %1 characters.").arg(maxChars),
                    MsgIcon::Exclamation, MsgOk);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    out = edit->text();
    return true;
}

bool IsValidDefName(const QString &text)
{
    if (text.isEmpty())
        return false;
    static const QString kNever = QStringLiteral("\"#',.[\\]{}");
    for (int i = 0; i < text.size(); i++) {
        const QChar c = text[i];
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || kNever.contains(c))
            return false;
        // Only the first character has this rule: box2 passes, 2box does not.
        if (i == 0 && (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-')))
            return false;
    }
    return true;
}
