/*
 * Reads the line in one pass, keeping the current word in a buffer and a quote state that decides
 * how each character is read. A word is pushed at the next unquoted blank or at the end of the
 * line, so several blanks in a row never make an empty word.
 */
#include "platform/CommandLine.h"

namespace vantrel::platform {

namespace {

enum class Quote { None, Single, Double };

bool escapableInDoubleQuotes(QChar c) {
    return c == u'$' || c == u'`' || c == u'"' || c == u'\\' || c == u'\n';
}

} // namespace

QStringList SplitCommandLine(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false; // also true for a word of quotes only, such as ''
    Quote quote = Quote::None;
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = line.at(i);
        if (quote == Quote::Single) {
            if (c == u'\'') {
                quote = Quote::None;
            } else {
                word += c;
            }
            continue;
        }
        if (quote == Quote::Double) {
            if (c == u'"') {
                quote = Quote::None;
            } else if (c == u'\\' && i + 1 < size && escapableInDoubleQuotes(line.at(i + 1))) {
                ++i;
                // An escaped line end inside double quotes is dropped, which joins the two lines.
                // Any other escapable character is kept without its backslash, so \" gives ".
                if (line.at(i) != u'\n') {
                    word += line.at(i);
                }
            } else {
                word += c;
            }
            continue;
        }
        if (c.isSpace()) {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        if (c == u'\\' && i + 1 < size && line.at(i + 1) == u'\n') {
            ++i; // a line continuation joins the lines
            continue;
        }
        inWord = true;
        if (c == u'\'') {
            quote = Quote::Single;
        } else if (c == u'"') {
            quote = Quote::Double;
        } else if (c == u'\\' && i + 1 < size) {
            word += line.at(++i);
        } else {
            word += c;
        }
    }
    // A quote still open at the end has already collected its characters into the word, which is
    // pushed here.
    if (inWord) {
        words.append(word);
    }
    return words;
}

} // namespace vantrel::platform
